// The browser game as hosts serve it: a strict Content Security Policy, the
// program served without its type, a cache of ten minutes on every file, a
// new build published file by file while players come, two builds on one
// site. Whatever the host does, a player's page runs the files of one build,
// plays, and goes on to the newer build once it is kept whole; each build
// keeps its own offline copy.
"use strict";

const { test, describe, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const { serve } = require("./site-server");
const { browsers, readBoard, cellsOf, carColumn, until } = require("./game");

const root = path.resolve(__dirname, "../..");
const site = process.env.TELA_SITE || path.join(root, "build/web/site");
const program = path.join(site, "../program");

const temporary = prefix => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

// The site as another build makes it, from the same sources but for a mark
// in the page's script and in the program's: put together by the build's
// own script, so its files are named and listed as a build's are. The
// sources and the program it is made from go once it is made.
function anotherBuild(mark) {
  const sources = temporary("tela-sources-");
  const linked = temporary("tela-program-");
  try {
    fs.cpSync(path.join(root, "web"), path.join(sources, "web"), { recursive: true });
    fs.cpSync(path.join(root, "data/icons"), path.join(sources, "data/icons"), { recursive: true });
    fs.appendFileSync(path.join(sources, "web/page.js"), `// ${mark}\n`);
    fs.copyFileSync(path.join(program, "tela.wasm"), path.join(linked, "tela.wasm"));
    fs.writeFileSync(path.join(linked, "tela.js"), `${fs.readFileSync(path.join(program, "tela.js"), "utf8")}\n// ${mark}\n`);
    const built = temporary("tela-site-");
    const icons = fs.readdirSync(path.join(site, "icons"), { recursive: true })
      .filter(name => /\.(png|svg)$/.test(name)).map(name => `icons/${name}`);
    execFileSync("cmake", [`-DSOURCE=${sources}`, `-DSITE=${built}`, `-DPROGRAM=${linked}`, `-DICONS=${icons.join(";")}`,
                           "-P", path.join(root, "cmake/web-site-files.cmake")]);
    return built;
  } finally {
    for (const folder of [sources, linked]) fs.rmSync(folder, { recursive: true, force: true });
  }
}

// What a build is: its version, and the names of the files a page loads.
function buildOf(folder) {
  const worker = fs.readFileSync(path.join(folder, "service-worker.js"), "utf8");
  const page = fs.readFileSync(path.join(folder, "index.html"), "utf8");
  return {
    version: worker.match(/const version = "([^"]+)"/)[1],
    files: [...page.matchAll(/(?:href|src|data-program|data-wasm)="((?:page|tela)\.[^"]+)"/g)].map(found => found[1]),
  };
}

// The files of the page's own that it loaded.
const loadedFiles = page => page.evaluate(() =>
  performance.getEntriesByType("resource").map(entry => new URL(entry.name).pathname.split("/").pop())
    .filter(name => /^(page|tela)\.[0-9a-f]{16}\./.test(name)));

// Copies `from` into `to`, file by file in name order, as a host's copy
// does; `between` is called after each file.
async function publish(from, to, between = async () => {}) {
  const files = fs.readdirSync(from, { recursive: true }).filter(name => fs.statSync(path.join(from, name)).isFile()).sort();
  for (const name of files) {
    fs.mkdirSync(path.dirname(path.join(to, name)), { recursive: true });
    fs.copyFileSync(path.join(from, name), path.join(to, name));
    await between(name);
  }
}

const keptVersions = page => page.evaluate(async () => (await caches.keys()).map(name => name.split(" ").pop()));

for (const browserCase of browsers) {
  describe(browserCase.name, () => {
    let browser;
    const folders = [];
    const copyOf = from => {
      const folder = temporary("tela-host-");
      fs.cpSync(from, folder, { recursive: true });
      folders.push(folder);
      return folder;
    };
    before(async () => { browser = await puppeteer.launch({ headless: true, ...browserCase.options }); });
    after(async () => {
      await browser?.close();
      for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
    });

    // A page that plays: the car whole at the bottom, steered by a key.
    async function plays(page, what) {
      const said = () => page.evaluate(() => document.getElementById("notice")?.textContent ?? "no page");
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, `${what}: the player's car`, 10000)
        .catch(async error => assert.fail(`${error.message}; the page said "${await said()}", loaded ${await loadedFiles(page)}`));
      const before = carColumn(await readBoard(page));
      await page.keyboard.type(before < 28 ? "d" : "a");
      await until(async () => carColumn(await readBoard(page)) !== before, `${what}: steering`);
    }

    // Loads the page and waits until its build is kept, whole, under
    // `version`, and its service worker serves the page: a player's return.
    async function visitAndKeep(page, address, version) {
      await page.goto(address);
      await until(async () => (await keptVersions(page)).includes(version) &&
                              await page.evaluate(() => navigator.serviceWorker.controller?.state === "activated"),
                  `the build ${version} kept`, 15000);
    }

    // Waits until the build `newer` has taken over from `older`.
    const takenOver = (page, newer, older) => until(async () => {
      const kept = await keptVersions(page);
      return kept.includes(newer) && !kept.includes(older);
    }, "the next build kept in place of the first", 15000);

    // A first visit to a host serving the site with the server's `options`:
    // the game plays and the page says nothing. `watch` is given the page
    // before it loads.
    async function playsServedWith(options, what, watch = () => {}) {
      const server = await serve(site, options);
      const page = await browser.newPage();
      try {
        watch(page);
        await page.goto(server.address);
        await plays(page, what);
        assert.equal(await page.evaluate(() => document.getElementById("notice").textContent), "");
      } finally {
        await page.close();
        await server.stop();
      }
    }

    test("with a strict Content Security Policy the game plays", async () => {
      const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
      const refused = [];
      await playsServedWith(["--csp", policy], "under the policy", page => {
        page.on("console", message => { if (/Content.Security.Policy|Content-Security-Policy/i.test(message.text())) refused.push(message.text()); });
        page.on("pageerror", error => refused.push(error.message));
      });
      assert.deepEqual(refused, []);
    });

    test("a host that does not say the program is WebAssembly still serves a game that plays", async () => {
      await playsServedWith(["--type", ".wasm=application/octet-stream"], "the program served as plain bytes");
    });

    // The site kept by a player's browser from a host serving it with the
    // server's `options`; then `update`, given the next build.
    async function updated(mark, options, update) {
      const a = buildOf(site);
      const newer = anotherBuild(mark);
      folders.push(newer);
      const b = buildOf(newer);
      const hosted = copyOf(site);
      const server = await serve(hosted, options);
      const page = await browser.newPage();
      try {
        await visitAndKeep(page, server.address, a.version);
        await update({ page, a, b, newer, hosted });
      } finally {
        await page.close();
        await server.stop();
      }
    }

    test("a host caching every file for ten minutes: the next build is kept whole and played at the next visit", async () => {
      await updated("the next build", ["--cache-control", "max-age=600"], async ({ page, a, b, newer, hosted }) => {
        await publish(newer, hosted);
        await page.reload();
        await plays(page, "the visit after the publish");
        await takenOver(page, b.version, a.version);
        // The game that was running goes on with the files it has.
        await plays(page, "the running game once the next build is kept");
        await page.reload();
        await plays(page, "the visit after");
        assert.deepEqual(new Set(await loadedFiles(page)), new Set(b.files), "the next build's files, and only those");
      });
    });

    test("a build published file by file: a visit meanwhile plays the kept one, and the next build comes once whole", async () => {
      await updated("published file by file", [], async ({ page, a, b, newer, hosted }) => {
        // The page and the service worker are the new build's, its program not yet.
        await publish(newer, hosted, async name => {
          if (name !== "service-worker.js") return;
          await page.reload();
          await plays(page, "a visit in the middle of the publish");
          const loaded = new Set(await loadedFiles(page));
          assert.ok([a.files, b.files].some(files => files.every(file => loaded.has(file)) && loaded.size === files.length),
                    `the files of one build: ${[...loaded]}`);
        });
        await page.reload();
        await plays(page, "a visit once published");
        await takenOver(page, b.version, a.version);
        await page.reload();
        await plays(page, "the visit after");
        assert.deepEqual(new Set(await loadedFiles(page)), new Set(b.files));
      });
    });

    test("two builds on one site, at /stable/ and /beta/, each keep their own copy and play without the network", async () => {
      const newer = anotherBuild("beta");
      folders.push(newer);
      const hosted = temporary("tela-host-");
      folders.push(hosted);
      fs.cpSync(site, path.join(hosted, "stable"), { recursive: true });
      fs.cpSync(newer, path.join(hosted, "beta"), { recursive: true });
      const server = await serve(hosted);
      const page = await browser.newPage();
      try {
        await visitAndKeep(page, `${server.address}stable/`, buildOf(site).version);
        await visitAndKeep(page, `${server.address}beta/`, buildOf(newer).version);
        await page.goto(`${server.address}stable/`);
        await plays(page, "/stable/");
      } finally {
        await server.stop();
      }
      try {
        for (const scope of ["stable", "beta"]) {
          await page.reload();
          await page.goto(`${server.address}${scope}/`);
          await plays(page, `/${scope}/ without the network`);
        }
      } finally {
        await page.close();
      }
    });
  });
}
