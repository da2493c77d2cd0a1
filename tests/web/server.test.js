// The server of ./scripts/play-web as any request meets it: a request it
// cannot serve gets its 4xx and the server goes on; HEAD is GET without the
// body; a file the browser holds already is answered with 304.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { serve } = require("./site-server");

// A folder to serve, with a page and a file beside it.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tela-served-"));
fs.writeFileSync(path.join(folder, "index.html"), "<!DOCTYPE html><title>tela</title>");
fs.writeFileSync(path.join(folder, "tela.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d]));

let server;
let port;
before(async () => {
  server = await serve(folder);
  port = Number(new URL(server.address).port);
});
after(async () => {
  await server.stop();
  fs.rmSync(folder, { recursive: true });
});

// Sends `request` as it stands, byte for byte, and resolves to the answer's
// status, headers and body.
function send(request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1", () => socket.write(request));
    const chunks = [];
    socket.on("data", chunk => chunks.push(chunk));
    socket.on("error", reject);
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

const get = (target, more = "") => send(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${more}\r\n`);

test("every request it cannot serve gets its 4xx, and the next good one is served", async () => {
  const cases = [
    ["a lone percent sign", "GET /% HTTP/1.1", 400],
    ["a percent sign without hex digits", "GET /%zz HTTP/1.1", 400],
    ["a cut UTF-8 sequence", "GET /%E0%A4%A HTTP/1.1", 400],
    ["an encoded NUL", "GET /%00 HTTP/1.1", 400],
    ["a NUL inside a name", "GET /index.html%00.png HTTP/1.1", 400],
    ["a path of 5000 characters", `GET /${"a".repeat(5000)} HTTP/1.1`, 414],
    ["a way out of the folder", "GET /../../etc/passwd HTTP/1.1", 404],
    ["an encoded way out", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1", 404],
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

test("HEAD answers as GET does, without the body", async () => {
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

test("a file the browser holds already is answered with 304, a changed one in full", async () => {
  const first = await get("/tela.wasm");
  assert.ok(first.headers.etag, "an ETag");
  const again = await get("/tela.wasm", `If-None-Match: ${first.headers.etag}\r\n`);
  assert.equal(again.status, 304);
  assert.equal(again.body, "");

  fs.writeFileSync(path.join(folder, "tela.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1]));
  const changed = await get("/tela.wasm", `If-None-Match: ${first.headers.etag}\r\n`);
  assert.equal(changed.status, 200);
  assert.notEqual(changed.headers.etag, first.headers.etag);
});
