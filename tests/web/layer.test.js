// The rules' and the layer's tests, the same as on the desktop, and the
// browser layer's own, run in the game's own page in headless Chromium: the
// built site served on 127.0.0.1 with the test program in the game's place.
// The program asks this driver for what a page cannot do by itself: a
// screenshot, a key or a click of the browser's own, a change of density.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { serve } = require("./site-server");
const { browsers, browserFor } = require("./game");

const root = path.resolve(__dirname, "../..");
const site = process.env.TELA_SITE || path.join(root, "build/web/site");
const program = process.env.TELA_WEB_TESTS || path.join(root, "build/web/tests");
// GoogleTest's own options, to run some of the tests: TELA_GTEST="--gtest_filter=MessageBox.*".
const options = (process.env.TELA_GTEST || "").split(" ").filter(Boolean);

// All the tests take a minute and a half; this leaves room for a busy
// machine. None goes longer than this without a line (the longest runs
// for some fifteen seconds): a program that says nothing for so long is
// stuck, waiting for what will not come, and the one begun last is named.
const kSuiteTime = 6 * 60 * 1000;
const kQuietTime = 60 * 1000;

// The game's site, with the test program where the game's would be and
// without the service worker, which would keep it for later visits.
function testSite() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tela-layer-tests-"));
  fs.cpSync(site, folder, { recursive: true });
  fs.rmSync(path.join(folder, "service-worker.js"));
  for (const file of fs.readdirSync(folder).filter(name => /^tela\..*\.(js|wasm)$/.test(name)))
    fs.rmSync(path.join(folder, file));
  for (const file of ["tela_tests.js", "tela_tests.wasm"]) fs.copyFileSync(path.join(program, file), path.join(folder, file));
  const page = fs.readFileSync(path.join(site, "index.html"), "utf8");
  assert.match(page, /data-program="[^"]+" data-wasm="[^"]+"/, "the page names the game's program");
  fs.writeFileSync(path.join(folder, "index.html"),
    page.replace(/data-program="[^"]+" data-wasm="[^"]+"/, 'data-program="tela_tests.js" data-wasm="tela_tests.wasm"'));
  const script = fs.readdirSync(folder).find(name => /^page\..*\.js$/.test(name));
  const code = fs.readFileSync(path.join(folder, script), "utf8");
  const loading = "loader.src = script.dataset.program;";
  assert.ok(code.includes(loading), "the page's script loads the program");
  fs.writeFileSync(path.join(folder, script), code.replace(loading, `Object.assign(Module, telaTests.module); ${loading}`));
  return folder;
}


// In the page before its own script: the tests' side of it.
function inThePage(options) {
  window.telaTests = {
    module: {
      arguments: options,
      onAbort: what => telaTestsEnded(`stopped: ${what}`),
    },
    // The newest element the program made for the component of that name.
    element(name) {
      const all = document.querySelectorAll(`#tela [data-name="${CSS.escape(name)}"]`);
      return all.length > 0 ? all[all.length - 1] : null;
    },
    // How a player dismisses the page's box (the order of tests::Dismissal).
    // The box has no close button of its own: the browser's request to
    // close it stands for one.
    async dismiss(how) {
      const box = document.getElementById("box");
      if (how === 0) box.querySelector("button").click();
      else if (how === 4) box.requestClose();
      else await telaDriverPress(["", "Enter", "Space", "Escape"][how]);
    },
  };
}

const chromium = browserFor(browsers.find(browser => browser.name === "Chromium").options);
after(() => chromium.close(), { timeout: 30 * 1000 });

test("the rules' and the layer's tests, in the game's page in Chromium", { timeout: kSuiteTime }, t => chromium.run(t, async context => {
  const folder = testSite();
  const server = await serve(folder);
  const lines = [];
  let begun = "none begun yet";
  let quiet;
  try {
    const page = await context.newPage();
    const width = 800;
    await page.setViewport({ width, height: 720, deviceScaleFactor: 1 });
    let ended;
    const status = new Promise(resolve => { ended = resolve; });
    let stuck;
    const stopped = new Promise((resolve, reject) => { stuck = reject; });
    const heard = () => {
      clearTimeout(quiet);
      quiet = setTimeout(() => stuck(new Error(`the tests said nothing for ${kQuietTime / 1000} s, in ${begun}:\n` +
                                               lines.slice(-20).join("\n"))), kQuietTime);
    };
    heard();
    await page.exposeFunction("telaTestsEnded", status => ended(status));
    await page.exposeFunction("telaDriverScreenshot", (x, y, w, h) =>
      page.screenshot({ clip: { x, y, width: w, height: h }, encoding: "base64" }));
    await page.exposeFunction("telaDriverPress", key => page.keyboard.press(key));
    await page.exposeFunction("telaDriverClick", (x, y) => page.mouse.click(x, y));
    // The screen's density, in a window with room for the whole game at
    // its own size, and a little wider at each density, as the browser
    // tells a page of a change of density with a change of its size.
    await page.exposeFunction("telaDriverDensity", density =>
      page.setViewport({ width: width + Math.round(10 * density), height: 720, deviceScaleFactor: density }));
    await page.evaluateOnNewDocument(inThePage, options);
    page.on("console", message => {
      heard();
      lines.push(message.text());
      begun = message.text().match(/^\[ RUN +\] (.+)/)?.[1] ?? begun;
      if (process.env.TELA_WEB_VERBOSE) console.log(message.text());
    });
    page.on("pageerror", error => lines.push(`page error: ${error.message}`));
    await page.goto(server.address);

    const result = await Promise.race([status, stopped]);
    const summary = lines.filter(line => /^\[\s*(PASSED|FAILED|SKIPPED|=+)\s*\] .*(ran|tests?)/.test(line));
    console.log(summary.join("\n"));
    assert.equal(result, 0, lines.join("\n"));
  } finally {
    clearTimeout(quiet);
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}));
