// The server of ./scripts/play-web as any request meets it: a request it
// cannot serve gets its 4xx and the server goes on; HEAD is GET without the
// body; a file the browser holds already is answered with 304; nothing
// outside the folder is served, and nothing but a regular file is opened; a
// connection that holds on is closed, and others are answered meanwhile.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { serve } = require("./site-server");

// Every test and hook is given this long, so that a hang fails the test
// that hangs.
const limit = { timeout: 20_000 };
// The server's time for a request's headers, short so that a connection
// that holds on is closed soon.
const options = ["--timeout", "1000"];

// A folder to serve, with a page, a file beside it and a link to the page;
// and beside the folder a file it must not serve, with links to it and to
// its folder from inside.
const outside = fs.mkdtempSync(path.join(os.tmpdir(), "tela-served-"));
const folder = path.join(outside, "site");
fs.mkdirSync(folder);
fs.writeFileSync(path.join(folder, "index.html"), "<!DOCTYPE html><title>tela</title>");
fs.writeFileSync(path.join(folder, "tela.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d]));
fs.symlinkSync("index.html", path.join(folder, "home.html"));
fs.writeFileSync(path.join(outside, "secret.txt"), "not the site's");
fs.symlinkSync(path.join(outside, "secret.txt"), path.join(folder, "outside.txt"));
fs.symlinkSync(outside, path.join(folder, "up"));

let server;
let port;
before(async () => {
  server = await serve(folder, options);
  port = Number(new URL(server.address).port);
}, limit);
after(async () => {
  await server.stop();
  fs.rmSync(outside, { recursive: true });
}, limit);

// Connects to the server at port `at`, lets `drive` write to the
// connection, and once the server has closed it resolves to the answer's
// status, headers and body. An answer followed by a reset is still the
// answer; a reset before any is a status of NaN.
function exchange(drive, at = port) {
  return new Promise(resolve => {
    const socket = net.connect(at, "127.0.0.1", () => drive(socket));
    const chunks = [];
    socket.on("data", chunk => chunks.push(chunk));
    socket.on("error", () => {});
    socket.on("close", () => {
      const whole = Buffer.concat(chunks).toString("latin1");
      const [head, ...body] = whole.split("\r\n\r\n");
      const [statusLine, ...lines] = head.split("\r\n");
      const headers = Object.fromEntries(lines.map(line => {
        const colon = line.indexOf(":");
        return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
      }));
      resolve({ status: Number(statusLine.split(" ")[1]), headers, body: body.join("\r\n\r\n") });
    });
  });
}

// Sends `request` as it stands, byte for byte.
const send = (request, at) => exchange(socket => socket.write(request), at);
const get = (target, more = "", at = port) =>
  send(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${more}\r\n`, at);

test("every request it cannot serve gets its 4xx, and the next good one is served", limit, async () => {
  const cases = [
    ["a lone percent sign", "GET /% HTTP/1.1", 400],
    ["a percent sign without hex digits", "GET /%zz HTTP/1.1", 400],
    ["a cut UTF-8 sequence", "GET /%E0%A4%A HTTP/1.1", 400],
    ["an encoded NUL", "GET /%00 HTTP/1.1", 400],
    ["a NUL inside a name", "GET /index.html%00.png HTTP/1.1", 400],
    ["a path of 5000 characters", `GET /${"a".repeat(5000)} HTTP/1.1`, 414],
    ["a header of 20000 bytes", `GET / HTTP/1.1\r\nCookie: ${"a".repeat(20000)}`, 431],
    ["a way out of the folder", "GET /../../etc/passwd HTTP/1.1", 404],
    ["an encoded way out", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1", 404],
    ["a way out with an encoded slash", "GET /%2e%2e%2fsecret.txt HTTP/1.1", 404],
    ["a link to a file outside the folder", "GET /outside.txt HTTP/1.1", 404],
    ["a link to a folder outside it", "GET /up/secret.txt HTTP/1.1", 404],
    ["a file that is not there", "GET /nothing.js HTTP/1.1", 404],
    ["POST", "POST / HTTP/1.1", 405],
    ["PUT", "PUT /index.html HTTP/1.1", 405],
    ["DELETE", "DELETE /index.html HTTP/1.1", 405],
    ["a request line that is not HTTP", "HELLO", 400],
  ];
  for (const [what, line, status] of cases) {
    const refused = await send(`${line}\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`);
    assert.equal(refused.status, status, what);
    const served = await get("/");
    assert.equal(served.status, 200, `the page after ${what}`);
    assert.match(served.body, /<title>tela<\/title>/);
  }
});

test("HEAD answers as GET does, without the body", limit, async () => {
  for (const target of ["/", "/tela.wasm"]) {
    const full = await get(target);
    const head = await send(`HEAD ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
    assert.equal(head.status, 200, target);
    for (const header of ["content-type", "content-length", "etag", "cache-control"])
      assert.equal(head.headers[header], full.headers[header], `${target}: ${header}`);
    assert.equal(head.body, "", target);
  }
  assert.equal((await get("/tela.wasm")).headers["content-type"], "application/wasm");
});

test("a file the browser holds already is answered with 304, a changed one in full", limit, async () => {
  const first = await get("/tela.wasm");
  assert.ok(first.headers.etag, "an ETag");
  const again = await get("/tela.wasm", `If-None-Match: ${first.headers.etag}\r\n`);
  assert.equal(again.status, 304);
  assert.equal(again.body, "");
  assert.ok([undefined, first.headers["content-length"]].includes(again.headers["content-length"]),
            `a 304's Content-Length, ${again.headers["content-length"]}, is the file's or none`);

  fs.writeFileSync(path.join(folder, "tela.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1]));
  const changed = await get("/tela.wasm", `If-None-Match: ${first.headers.etag}\r\n`);
  assert.equal(changed.status, 200);
  assert.notEqual(changed.headers.etag, first.headers.etag);
});

test("a link to a file inside the folder is served as that file", limit, async () => {
  const linked = await get("/home.html");
  assert.equal(linked.status, 200);
  assert.match(linked.body, /<title>tela<\/title>/);
});

test("a pipe in the folder is never opened, and holds up no other request", limit, async t => {
  // A server of its own: one that a pipe holds up would hold up every test
  // after this one.
  const pipe = path.join(folder, "pipe");
  execFileSync("mkfifo", [pipe]);
  const own = await serve(folder);
  t.after(async () => {
    await own.stop();
    fs.rmSync(pipe);
  });
  const at = Number(new URL(own.address).port);
  // More than Node's four file threads.
  const refused = await Promise.all(Array.from({ length: 8 }, () => get("/pipe", "", at)));
  assert.deepEqual(refused.map(answer => answer.status), Array(8).fill(404));
  assert.equal((await get("/", "", at)).status, 200);
});

test("a connection that holds on is closed, and others are answered meanwhile", limit, async () => {
  const cases = [
    ["a connection that sends nothing", () => {}, 408],
    ["headers sent a line at a time, without end", socket => {
      socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      const more = setInterval(() => socket.write("X-More: 1\r\n"), 100);
      socket.once("data", () => clearInterval(more));
      socket.once("close", () => clearInterval(more));
    }, 408],
    ["a connection kept open after its answer", socket => socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200],
  ];
  for (const [what, drive, status] of cases) {
    const held = exchange(drive);
    const served = await get("/");
    assert.equal(served.status, 200, `the page beside ${what}`);
    assert.equal((await held).status, status, what);
  }
});

test("a port that is taken, or no port at all, is said in one line, and the server stops", limit, () => {
  const script = path.join(__dirname, "../../scripts/serve-site.js");
  for (const [what, args, env, said] of [
    ["taken", [folder, String(port)], {}, new RegExp(`port ${port} is taken by another program; name another`)],
    ["not a port", [folder], { PORT: "eighty" }, /eighty is not a port/],
  ]) {
    let failure;
    try {
      execFileSync(process.execPath, [script, ...args], { env: { ...process.env, ...env }, stdio: "pipe", timeout: 10_000 });
    } catch (error) {
      failure = error;
    }
    assert.ok(failure && failure.status > 0, `${what}: the server went on`);
    const lines = failure.stderr.toString().trim().split("\n");
    assert.equal(lines.length, 1, `${what}: ${lines.join("\n")}`);
    assert.match(lines[0], said, what);
  }
});

test("--check says whether the port can be had, and serves nothing", limit, () => {
  const script = path.join(__dirname, "../../scripts/serve-site.js");
  const free = execFileSync(process.execPath, [script, "--check", "0"], { stdio: "pipe", timeout: 10_000 });
  assert.equal(free.toString(), "", "a free port: nothing said, status 0");
  let failure;
  try {
    execFileSync(process.execPath, [script, "--check", String(port)], { stdio: "pipe", timeout: 10_000 });
  } catch (error) {
    failure = error;
  }
  assert.ok(failure && failure.status > 0, "a taken port: the check passed");
  assert.match(failure.stderr.toString().trim(), new RegExp(`^[^\\n]*port ${port} is taken by another program[^\\n]*$`));
});

test("--host listens on the address asked for, and there only", limit, async () => {
  const other = await serve(folder, [...options, "--host", "127.0.0.2"]);
  try {
    const address = new URL(other.address);
    assert.equal(address.hostname, "127.0.0.2");
    const at = Number(address.port);
    const reach = host => new Promise(resolve => {
      const socket = net.connect(at, host, () => {
        socket.write("GET / HTTP/1.1\r\nHost: tela\r\nConnection: close\r\n\r\n");
      });
      let said = "";
      socket.on("data", chunk => { said += chunk; });
      socket.on("close", () => resolve(said.split(" ")[1] || "nothing"));
      socket.on("error", error => resolve(error.code));
    });
    assert.equal(await reach("127.0.0.2"), "200");
    assert.equal(await reach("127.0.0.1"), "ECONNREFUSED");
  } finally {
    await other.stop();
  }
});
