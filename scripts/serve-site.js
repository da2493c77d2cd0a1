#!/usr/bin/env node
// Serves a folder of static files, as any web server would: the browser
// game's site.
//
// Usage: serve-site.js FOLDER [PORT] [--host ADDRESS] [--csp POLICY]
//        [--cache-control VALUE] [--type .EXT=TYPE] [--timeout MS]
//        serve-site.js --check [PORT] [--host ADDRESS]
//
// PORT 0 takes a free one; without PORT, the variable PORT or else 8000.
// ADDRESS is where it listens, 127.0.0.1 unless named (0.0.0.0 for every
// address of the machine). Prints the address once it listens, or says in
// one line why it cannot; --check only says whether it could, and exits.
// GET and HEAD only; every file has an ETag, and a request that names the
// one it holds gets 304. A request it cannot serve gets its 4xx, and the
// server goes on.
//
// Only regular files are served, and only those whose real path, links
// resolved, lies inside the folder; a pipe or a device is never opened.
// A connection is given --timeout MS (10000) to send a request's headers
// (408 after), and may sit that long idle between requests; one on which
// nothing moves for twice that is dropped. Headers over 16 KiB get 431.
"use strict";

const http = require("http");
const fs = require("fs");
const path = require("path");
const crypto = require("crypto");

const args = process.argv.slice(2);
const option = name => {
  const at = args.indexOf(name);
  if (at < 0) return undefined;
  const value = args[at + 1];
  args.splice(at, 2);
  return value;
};
const flag = name => {
  const at = args.indexOf(name);
  if (at >= 0) args.splice(at, 1);
  return at >= 0;
};
const policy = option("--csp");
const cacheControl = option("--cache-control") || "no-cache";
const retyped = option("--type");
const timeout = Number(option("--timeout") || 10000);
const host = option("--host") || "127.0.0.1";
const checkOnly = flag("--check");
if (checkOnly) args.unshift(".");
const given = args[1] || process.env.PORT;
const port = Number(given || 8000);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve-site.js: ${given} is not a port (0 to 65535)`);
  process.exit(2);
}
let root;
try {
  root = fs.realpathSync(path.resolve(args[0] || "."));
} catch {
  console.error(`serve-site.js: there is no folder ${args[0]} to serve`);
  process.exit(2);
}

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};
// A host that names a kind of file its own way.
if (retyped) {
  const [extension, type] = retyped.split(/=(.*)/s);
  types[extension] = type;
}
const kLongestPath = 1024;

// The path a request's path names inside the folder, links not yet
// resolved, or the status that refuses it. The path is decoded before it is
// normalised, so an encoded dot or slash cannot climb out.
function nameFor(url) {
  if (url.length > kLongestPath) return 414;
  let name;
  try {
    name = decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
  } catch {
    return 400;  // malformed percent-encoding
  }
  if (name.includes("\0")) return 400;
  if (name.endsWith("/")) name += "index.html";
  const file = path.join(root, path.normalize(name));
  return file.startsWith(root + path.sep) ? file : 404;
}

const { O_RDONLY, O_NONBLOCK, O_NOFOLLOW } = fs.constants;

// The file at `name`, opened, or null where it is not a regular file whose
// real path lies inside the folder. It is checked before it is opened, so a pipe
// or a device is never opened, and again once open, so one put in its place
// in between is never read: opened without blocking, a pipe cannot hold one
// of Node's few file threads waiting for a writer.
async function open(name) {
  const real = await fs.promises.realpath(name);
  if (!real.startsWith(root + path.sep) || !(await fs.promises.stat(real)).isFile()) return null;
  const file = await fs.promises.open(real, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if ((await file.stat()).isFile()) return file;
  await file.close();
  return null;
}

// The whole of the file at `name`, or null where it is not one to serve.
async function contents(name) {
  const file = await open(name).catch(() => null);
  if (!file) return null;
  try {
    return await file.readFile();
  } catch {
    return null;
  } finally {
    await file.close().catch(() => {});
  }
}

function answer(response, status, headers = {}) {
  response.writeHead(status, { "Content-Length": 0, ...headers });
  response.end();
}

// How many answers a connection has under way; a refusal from the parser is
// not written into the middle of one.
const kAnswering = Symbol("answering");

const server = http.createServer({
  headersTimeout: timeout,
  requestTimeout: timeout,
  keepAliveTimeout: timeout,
  // How often connections are looked at for headers or requests past their
  // time; Node's own 30 s would leave them open long after it.
  connectionsCheckingInterval: Math.min(1000, Math.ceil(timeout / 2)) || 1000,
}, (request, response) => {
  const socket = request.socket;
  socket[kAnswering] = (socket[kAnswering] || 0) + 1;
  response.once("close", () => socket[kAnswering]--);
  // An answer that cannot be made (a header the host gave that Node will
  // not send, say) loses its connection, not the server.
  respond(request, response).catch(() => response.destroy());
});

async function respond(request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    answer(response, 405, { Allow: "GET, HEAD" });
    return;
  }
  const name = nameFor(request.url);
  if (typeof name === "number") {
    answer(response, name);
    return;
  }
  const data = await contents(name);
  if (!data) {
    answer(response, 404);
    return;
  }
  const tag = `"${crypto.createHash("sha256").update(data).digest("base64url").slice(0, 27)}"`;
  const headers = { ETag: tag, "Cache-Control": cacheControl };
  if (policy) headers["Content-Security-Policy"] = policy;
  const held = (request.headers["if-none-match"] || "").split(",").map(value => value.trim());
  if (held.includes(tag) || held.includes("*")) {
    // No Content-Length: on a 304 it would have to be the file's.
    response.writeHead(304, headers);
    response.end();
    return;
  }
  response.writeHead(200, {
    ...headers,
    "Content-Type": types[path.extname(name)] || "application/octet-stream",
    "Content-Length": data.length,
  });
  response.end(request.method === "HEAD" ? undefined : data);
}

// On a connection that moves nothing for this long (an answer its client
// does not read, say), the connection is dropped.
server.timeout = 2 * timeout;

// What a request the parser gives up on is answered with.
const refusals = { ERR_HTTP_REQUEST_TIMEOUT: 408, HPE_HEADER_OVERFLOW: 431 };

// A request the parser cannot take (a broken request line, headers too
// large or too slow) is answered on its own connection, which is then
// closed; the server goes on.
server.on("clientError", (error, socket) => {
  if (!socket.writable || socket[kAnswering] > 0) {
    socket.destroy();
    return;
  }
  const status = refusals[error.code] || 400;
  socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`,
             () => socket.destroy());
});

// A port or an address it cannot have is said in one line, and the server
// stops.
server.on("error", error => {
  if (error.code === "EADDRNOTAVAIL" || error.code === "ENOTFOUND") {
    console.error(`serve-site.js: ${host} is not an address of this machine; name another with --host`);
  } else {
    const why = { EADDRINUSE: "is taken by another program", EACCES: "needs more privileges than this user has" };
    console.error(`serve-site.js: port ${port} ${why[error.code] ?? `cannot be used (${error.message})`}; ` +
                  "name another, e.g. PORT=8080");
  }
  process.exit(1);
});
server.listen(port, host, () => {
  if (checkOnly) {
    server.close(() => process.exit(0));
    return;
  }
  const { address } = server.address();
  console.log(`http://${address.includes(":") ? `[${address}]` : address}:${server.address().port}/`);
});
