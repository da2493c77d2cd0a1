#!/usr/bin/env node
// Serves a folder of static files on 127.0.0.1, as any web server would:
// the browser game's site. Usage: serve-site.js FOLDER [PORT] [--csp POLICY]
// [--cache-control VALUE] [--type .EXT=TYPE]; port 0 takes a free one.
// Prints the address once it listens. GET and HEAD only; every file has an
// ETag, and a request that names the one it holds gets 304. A request it
// cannot serve gets its 4xx, and the server goes on.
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
const policy = option("--csp");
const cacheControl = option("--cache-control") || "no-cache";
const retyped = option("--type");
const root = fs.realpathSync(path.resolve(args[0] || "."));
const port = Number(args[1] || 8000);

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

// The file a request's path names inside the folder, or the status that
// refuses it.
function fileFor(url) {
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

function answer(response, status, headers = {}) {
  response.writeHead(status, { "Content-Length": 0, ...headers });
  response.end();
}

const server = http.createServer((request, response) => {
  if (request.method !== "GET" && request.method !== "HEAD") {
    answer(response, 405, { Allow: "GET, HEAD" });
    return;
  }
  const file = fileFor(request.url);
  if (typeof file === "number") {
    answer(response, file);
    return;
  }
  fs.readFile(file, (error, data) => {
    if (error) {
      answer(response, 404);
      return;
    }
    const tag = `"${crypto.createHash("sha256").update(data).digest("base64url").slice(0, 27)}"`;
    const headers = { ETag: tag, "Cache-Control": cacheControl };
    if (policy) headers["Content-Security-Policy"] = policy;
    const held = (request.headers["if-none-match"] || "").split(",").map(value => value.trim());
    if (held.includes(tag) || held.includes("*")) {
      answer(response, 304, headers);
      return;
    }
    response.writeHead(200, {
      ...headers,
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Content-Length": data.length,
    });
    response.end(request.method === "HEAD" ? undefined : data);
  });
});
// A request the parser cannot take (a broken request line, say) is answered
// on its own connection; the server goes on.
server.on("clientError", (error, socket) => {
  if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  else socket.destroy();
});

server.listen(port, "127.0.0.1", () => console.log(`http://127.0.0.1:${server.address().port}/`));
