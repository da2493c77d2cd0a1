// The site served as any static web server would serve it, on 127.0.0.1
// at a port of the system's choosing, for the browser tests.
"use strict";

const { spawn } = require("node:child_process");
const path = require("node:path");

const root = path.resolve(__dirname, "../..");

// Serves `folder`, with the server's options (a Cache-Control, a Content
// Security Policy); resolves to its address and a way to stop it.
function serve(folder, options = []) {
  const server = spawn(process.execPath, [path.join(root, "scripts/serve-site.js"), folder, "0", ...options], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.stdout.once("data", data => resolve({
      address: data.toString().trim(),
      stop: () => new Promise(done => { server.once("exit", done); server.kill(); }),
    }));
  });
}

module.exports = { serve };
