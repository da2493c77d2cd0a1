// The browser game as hosts serve it: a strict Content Security Policy, the
// program served without its type, a cache of ten minutes on every file, a
// new build published file by file while players come, a build whose list
// of files leaves one out, two builds on one site. Whatever the host does,
// a player's page runs the files of one build, plays, and goes on to the
// newer build once it is kept whole; each build keeps its own offline copy.
"use strict";

const { test, describe, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { serve } = require("./site-server");
const { browsers, browserFor, readBoard, cellsOf, carColumn, until } = require("./game");

const root = path.resolve(__dirname, "../..");
const site = process.env.TELA_SITE || path.join(root, "build/web/site");
const program = path.join(site, "../program");

// Each test's own time: it takes a few seconds, and this leaves room for a
// busy machine and a browser slow to start.
const kTestTime = 2 * 60 * 1000;

const temporary = prefix => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

// The site as another build makes it, from the same sources but for a mark
// in the page's script and in the program's, and for `change`, given the
// page's text: put together by the build's own script, so its files are
// named and listed as a build's are. The sources and the program it is
// made from go once it is made, and the site too if the build fails.
function anotherBuild(mark, change = page => page) {
  const sources = temporary("tela-sources-");
  const linked = temporary("tela-program-");
  const built = temporary("tela-site-");
  try {
    fs.cpSync(path.join(root, "web"), path.join(sources, "web"), { recursive: true });
    fs.cpSync(path.join(root, "data/icons"), path.join(sources, "data/icons"), { recursive: true });
    fs.appendFileSync(path.join(sources, "web/page/start.js"), `// ${mark}\n`);
    const page = path.join(sources, "web/index.html");
    fs.writeFileSync(page, change(fs.readFileSync(page, "utf8")));
    fs.copyFileSync(path.join(program, "tela.wasm"), path.join(linked, "tela.wasm"));
    fs.writeFileSync(path.join(linked, "tela.js"), `${fs.readFileSync(path.join(program, "tela.js"), "utf8")}\n// ${mark}\n`);
    const icons = fs.readdirSync(path.join(site, "icons"), { recursive: true })
      .filter(name => /\.(png|svg)$/.test(name)).map(name => `icons/${name}`);
    execFileSync("cmake", [`-DSOURCE=${sources}`, `-DSITE=${built}`, `-DPROGRAM=${linked}`, `-DICONS=${icons.join(";")}`,
                           "-P", path.join(root, "cmake/web-site-files.cmake")], { stdio: "pipe" });
    return built;
  } catch (error) {
    fs.rmSync(built, { recursive: true, force: true });
    throw error;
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
// does, or in the `order` it puts the names in; `between` is called after
// each file.
async function publish(from, to, between = async () => {}, order = names => names) {
  const files = fs.readdirSync(from, { recursive: true }).filter(name => fs.statSync(path.join(from, name)).isFile()).sort();
  for (const name of order(files)) {
    fs.mkdirSync(path.dirname(path.join(to, name)), { recursive: true });
    fs.copyFileSync(path.join(from, name), path.join(to, name));
    await between(name);
  }
}

// The orders a host may publish a build in: by name, as a copy does, the
// page coming before the program; and the page last, once the rest is
// there, as a careful host does. Either way a visit meanwhile finds the
// page of one build and files of the other.
const publishOrders = [
  { name: "in name order", order: names => names },
  { name: "index.html last", order: names => [...names.filter(name => name !== "index.html"), "index.html"] },
];

const keptVersions = page => page.evaluate(async () => (await caches.keys()).map(name => name.split(" ").pop()));

// Has the browser look for a newer build, as a visit does, and waits until
// it has kept it or refused it.
const lookedForUpdate = page => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.ready;
  await registration.update().catch(() => {});
  const worker = registration.installing ?? registration.waiting;
  if (!worker) return;
  await new Promise(resolve => {
    const settled = () => ["activated", "redundant"].includes(worker.state) && resolve();
    worker.addEventListener("statechange", settled);
    settled();
  });
});

// Serves `folder` as the site server does; it may be stopped more than once.
async function host(folder, options) {
  const server = await serve(folder, options);
  let stopped;
  return { address: server.address, stop: () => (stopped ??= server.stop()) };
}

// A next build whose service worker's list leaves out a file its page
// loads, as a build put together wrongly would have it.
const leftOut = [
  { name: "the program's WebAssembly", file: build => build.files.find(name => name.endsWith(".wasm")) },
  { name: "the program's script", file: build => build.files.find(name => /^tela\..*\.js$/.test(name)) },
  { name: "an icon of the manifest's", file: () => "icons/256x256/tela.png" },
];

// Sites whose page and the list of their files differ: the build stops,
// saying which file.
const mismatches = [
  { name: "a page naming a file the list leaves out", file: "icons/180x180/tela.png",
    change: page => page.replace("</head>", '<link rel="apple-touch-icon" href="icons/180x180/tela.png">\n</head>') },
  { name: "a list holding a file the page does not name", file: "icons/32x32/tela.png",
    change: page => page.replace(/<link rel="icon"[^>]*>\n/, "") },
];

describe("the site's build", () => {
  for (const mismatch of mismatches) {
    test(`refuses ${mismatch.name}`, { timeout: kTestTime }, () => {
      assert.throws(() => anotherBuild("refused", page => {
        const changed = mismatch.change(page);
        assert.notEqual(changed, page, "the page changed");
        return changed;
      }), error => {
        const said = String(error.stderr).replace(/\s+/g, " ");  // as CMake wraps it
        assert.match(said, /not the files its page loads/);
        assert.ok(said.includes(mismatch.file), said);
        return true;
      });
    });
  }
});

for (const browserCase of browsers) {
  describe(browserCase.name, () => {
    const session = browserFor(browserCase.options);
    const folders = [];
    const copyOf = from => {
      const folder = temporary("tela-host-");
      fs.cpSync(from, folder, { recursive: true });
      folders.push(folder);
      return folder;
    };
    after(async () => {
      await session.close();
      for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
    }, { timeout: 60 * 1000 });
    // A test in its own time, given a browser context of its own: its
    // own caches and service workers.
    const browserTest = (name, body) => test(name, { timeout: kTestTime }, t => session.run(t, body));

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
    async function playsServedWith(context, options, what, watch = () => {}) {
      const server = await serve(site, options);
      const page = await context.newPage();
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

    browserTest("with a strict Content Security Policy the game plays", async context => {
      const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
      const refused = [];
      await playsServedWith(context, ["--csp", policy], "under the policy", page => {
        page.on("console", message => { if (/Content.Security.Policy|Content-Security-Policy/i.test(message.text())) refused.push(message.text()); });
        page.on("pageerror", error => refused.push(error.message));
      });
      assert.deepEqual(refused, []);
    });

    browserTest("a host that does not say the program is WebAssembly still serves a game that plays", async context => {
      await playsServedWith(context, ["--type", ".wasm=application/octet-stream"], "the program served as plain bytes");
    });

    // The site kept by a player's browser from a host serving it with the
    // server's `options`; then `update`, given the next build and the host.
    async function updated(context, mark, options, update) {
      const a = buildOf(site);
      const newer = anotherBuild(mark);
      folders.push(newer);
      const b = buildOf(newer);
      const hosted = copyOf(site);
      const server = await host(hosted, options);
      const page = await context.newPage();
      try {
        await visitAndKeep(page, server.address, a.version);
        await update({ page, a, b, newer, hosted, server });
      } finally {
        await page.close();
        await server.stop();
      }
    }

    browserTest("a host caching every file for ten minutes: the next build is kept whole and played at the next visit", async context => {
      await updated(context, "the next build", ["--cache-control", "max-age=600"], async ({ page, a, b, newer, hosted }) => {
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

    // The page and the service worker may be the new build's and its
    // program not yet, or all the rest the new build's and its page not.
    for (const { name, order } of publishOrders) {
      browserTest(`a build published file by file, ${name}: a visit after each file plays one build, ` +
                  "and the next build comes once whole and plays without the network", async context => {
        await updated(context, `published file by file, ${name}`, [], async ({ page, a, b, newer, hosted, server }) => {
          // Each visit stays until the browser has kept the next build or
          // refused it.
          await publish(newer, hosted, async file => {
            await page.reload();
            await plays(page, `a visit once ${file} is published`);
            const loaded = new Set(await loadedFiles(page));
            assert.ok([a.files, b.files].some(files => files.every(name => loaded.has(name)) && loaded.size === files.length),
                      `the files of one build once ${file} is published: ${[...loaded]}`);
            await lookedForUpdate(page);
          }, order);
          await page.reload();
          await plays(page, "a visit once published");
          await takenOver(page, b.version, a.version);
          await page.reload();
          await plays(page, "the visit after");
          assert.deepEqual(new Set(await loadedFiles(page)), new Set(b.files), "the next build's page and files");
          await server.stop();
          await page.reload();
          await plays(page, "a visit without the network");
          assert.deepEqual(new Set(await loadedFiles(page)), new Set(b.files), "the next build's, without the network");
        });
      });
    }

    for (const { name, file } of leftOut) {
      browserTest(`a next build whose list leaves out ${name} is refused, and the kept build plays without the network`, async context => {
        await updated(context, `without ${name}`, [], async ({ page, a, b, newer, hosted, server }) => {
          const worker = path.join(newer, "service-worker.js");
          const listed = fs.readFileSync(worker, "utf8");
          const without = listed.replace(new RegExp(`,\\n  "${file(b).replace(/\./g, "\\.")}": "[0-9a-f]{64}"`), "");
          assert.notEqual(without, listed, `${file(b)} in the next build's list`);
          fs.writeFileSync(worker, without);
          await publish(newer, hosted);
          await page.reload();
          await plays(page, "the visit after the publish");
          await lookedForUpdate(page);
          assert.deepEqual(await keptVersions(page), [a.version], "the kept build, and only it");
          await server.stop();
          await page.reload();
          await plays(page, "a visit without the network");
          assert.deepEqual(new Set(await loadedFiles(page)), new Set(a.files), "the kept build's files");
        });
      });
    }

    // A link shared, or an icon on the home screen, may add a query to the
    // page's address: it plays without the network all the same.
    browserTest("two builds on one site, at /stable/ and /beta/, each keep their own copy and play without the network, " +
                "at a shared link's address too", async context => {
      const newer = anotherBuild("beta");
      folders.push(newer);
      const hosted = temporary("tela-host-");
      folders.push(hosted);
      fs.cpSync(site, path.join(hosted, "stable"), { recursive: true });
      fs.cpSync(newer, path.join(hosted, "beta"), { recursive: true });
      const server = await serve(hosted);
      const page = await context.newPage();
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
          for (const query of ["", "?from=link"]) {
            const what = `/${scope}/${query} without the network`;
            await page.goto(`${server.address}${scope}/${query}`).catch(error => assert.fail(`${what}: ${error.message}`));
            await plays(page, what);
          }
        }
      } finally {
        await page.close();
      }
    });
  });
}
