// The browser game as a player meets it: the built site served on
// 127.0.0.1, opened in headless Chromium and Firefox at two screen
// densities, typed into, and read back from the board's canvas pixels.
//
// Timings here bound from below or allow a tick's slack: a busy machine
// delivers late, never early. Each test opens a fresh page, a new game, and
// is done with the board before a car spawned at its start could reach the
// player's (nine seconds at the first stage), except the test of the end.
"use strict";

const { test, describe, before, after, afterEach } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const http = require("node:http");
const { serve } = require("./site-server");

const root = path.resolve(__dirname, "../..");
const site = process.env.TELA_SITE || path.join(root, "build/web/site");

const {
  browsers, closeBrowser, kStartCar, startCar, sleep, readBoard, wholeScreenBoard, cellsOf, carColumn, until, layoutOf,
} = require("./game");

// Each test has a time limit of its own, and a test that hangs fails by
// its name within it; the games that wait for a car to land have longer.
// What a failing test leaves open is closed after it: its pages, then,
// after the last test, its browser.
const timeout = 60000;
const kLongTestMs = 150000;
const kHookMs = 60000;

// A browser's pages are closed after each test, except those it opened
// with.
function closeLeftPages(browser) {
  let first = null;
  before(async () => { first = new Set((await browser()?.pages()) ?? []); }, { timeout: kHookMs });
  afterEach(async () => {
    for (const page of (await browser()?.pages()) ?? []) {
      if (!first?.has(page) && !page.isClosed()) await page.close().catch(() => {});
    }
  }, { timeout: kHookMs });
}

// A suite's browser, launched with `options`, and the site served, both
// handed to `take` before the first test; the pages a test leaves open are
// closed after it, and the browser (killed if it will not close) and the
// server after the last.
function suiteBrowser(options, take) {
  let browser;
  let server;
  before(async () => {
    server = await serve(site);
    browser = await puppeteer.launch(options);
    take(browser, server);
  }, { timeout: kHookMs });
  after(async () => {
    if (browser) await closeBrowser(browser);
    await server?.stop();
  }, { timeout: kHookMs });
  closeLeftPages(() => browser);
}

// The browser as a player has it: a page behind another is slowed down, its
// timers woken once a second or so (puppeteer turns that off in Chromium).
function asPlayersHaveIt(browserCase) {
  const options = { headless: true, ...browserCase.options };
  if (browserCase.name === "Chromium") {
    options.ignoreDefaultArgs = ["--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                                 "--disable-backgrounding-occluded-windows"];
  }
  return options;
}

// A page is hidden as a player's is, by another page of the browser's
// brought in front of it, and shown by being brought in front again; the
// page itself says when it is hidden.
async function hide(page, other) {
  await other.bringToFront();
  await until(() => page.evaluate(() => document.hidden), "the page hidden");
}
async function show(page) {
  await page.bringToFront();
  await until(() => page.evaluate(() => !document.hidden), "the page shown");
}

// Put in the page before its own script, on the page's clock: each time it
// is hidden or shown, and each change of the score.
function watchThePage() {
  const watched = { changes: [[performance.now(), document.hidden]], scores: [] };
  window.telaWatched = watched;
  document.addEventListener("visibilitychange", () => watched.changes.push([performance.now(), document.hidden]));
  // How long the page was shown between two moments.
  watched.shownBetween = (from, to) => {
    let shown = 0;
    watched.changes.forEach(([at, hidden], i) => {
      const next = i + 1 < watched.changes.length ? watched.changes[i + 1][0] : Infinity;
      if (!hidden) shown += Math.max(0, Math.min(next, to) - Math.max(at, from));
    });
    return shown;
  };
  let score = null;
  new MutationObserver(() => {
    const text = document.querySelector("#tela [data-name=lbl_score]")?.textContent ?? null;
    if (text !== score) watched.scores.push([performance.now(), (score = text)]);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// The game as the page shows it at its next frame: the lowest row of a
// black car (-1 for none), the score, whether the box is open. The score
// is read at the frame (`framed`), when the board is as the frame paints
// it, and again once the frame is painted (`read`), when the board is as
// painted at that frame or later.
function lookAtFrame(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => {
    const label = document.querySelector("#tela [data-name=lbl_score]");
    const framed = { at: performance.now(), score: Number(label.textContent) };
    setTimeout(() => {
      const canvas = document.querySelector("#tela canvas");
      const cell = Math.round(8 * telaPage.density());
      const edge = Math.max(1, Math.round(2 * telaPage.density()));
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let lowest = -1;
      for (let row = 0; row < 65; ++row) {
        for (let column = 0; column < 30; ++column) {
          const at = ((edge + row * cell + (cell >> 1)) * canvas.width + edge + column * cell + (cell >> 1)) * 4;
          if (pixels[at] + pixels[at + 1] + pixels[at + 2] === 0) lowest = row;
        }
      }
      resolve({ framed, read: { at: performance.now(), score: Number(label.textContent) }, lowest,
                box: document.getElementById("box").open });
    });
  })));
}
const lowestCar = board => Math.max(-1, ...cellsOf(board, "B").map(([, row]) => row));

// Put in the page once the game shows: the car's column at each of the
// page's frames (-1 where the car is not whole in its top row), each time
// the page is hidden or shown, the pointers pressed on it.
function watchTheCar() {
  const watched = { frames: [], changes: [], pointers: [] };
  window.telaCar = watched;
  document.addEventListener("visibilitychange", () => watched.changes.push([performance.now(), document.hidden]));
  document.addEventListener("pointerdown", event => watched.pointers.push(event.pointerId), true);
  const canvas = document.querySelector("#tela canvas");
  const column = () => {
    const cell = Math.round(8 * telaPage.density());
    const edge = Math.max(1, Math.round(2 * telaPage.density()));
    const y = edge + 61 * cell + (cell >> 1);
    const line = canvas.getContext("2d").getImageData(0, y, canvas.width, 1).data;
    const red = [];
    for (let c = 0; c < 30; ++c) {
      const at = (edge + c * cell + (cell >> 1)) * 4;
      if (line[at] === 255 && line[at + 1] === 0 && line[at + 2] === 0) red.push(c);
    }
    return red.length === 1 ? red[0] : -1;
  };
  const look = () => requestAnimationFrame(() => {
    const at = performance.now();
    setTimeout(() => {
      watched.frames.push([at, column()]);
      look();
    });
  });
  look();
}

// Once the page has painted its next frame.
const painted = page => page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve))));

// The line that says how to play: whether it is shown, what it says,
// whether it lies below the game and clear of it, and whether it is in the
// page's own colours.
const howToPlay = page => page.evaluate(() => {
  const how = document.getElementById("how");
  const box = how.getBoundingClientRect();
  const form = document.querySelector("#tela .form").getBoundingClientRect();
  const probe = document.createElement("i");
  probe.style.color = "CanvasText";
  document.body.append(probe);
  const text = getComputedStyle(probe).color;
  probe.remove();
  return {
    shown: how.checkVisibility({ visibilityProperty: true }) && box.width > 0,
    says: how.textContent.replace(/\s+/g, " ").trim(),
    below: box.top >= form.bottom && box.top - form.bottom < 24 && box.left >= form.left && box.right <= form.right,
    inPageColours: getComputedStyle(how).color === text,
  };
});

// Where the game lies on the page, and how its end is said: the end line
// with its button, and how far below the game it lies.
const endOfGame = page => page.evaluate(() => {
  const rect = element => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height, bottom: box.bottom };
  };
  const form = rect(document.querySelector("#tela .form"));
  const end = document.getElementById("end");
  const again = document.getElementById("again");
  return {
    form,
    shown: end.checkVisibility({ visibilityProperty: true }),
    says: end.textContent.replace(/\s+/g, " ").trim(),
    below: rect(end).top - form.bottom,
    again: rect(again),
  };
});

// The end line, once the box is dismissed: it says the game is over and
// offers the next, right below the game, which stays where it was while it
// played (`playing`).
async function seeTheEnd(page, playing) {
  const ended = await until(async () => {
    const seen = await endOfGame(page);
    return seen.shown ? seen : null;
  }, "the end line");
  assert.equal(ended.says, "The game is over. Play again");
  assert.deepEqual(ended.form, playing.form, "the game stays where it was");
  assert.ok(ended.below >= 0 && ended.below < 16, `the end line right below the game, not ${ended.below} px away`);
  return ended;
}

// Servers of the tests' own, on 127.0.0.1, each its own origin: a page of
// another site, and the site as served by a host that lets any page read
// its files (`Access-Control-Allow-Origin: *`).
function listen(server) {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve({
      address: `http://127.0.0.1:${server.address().port}/`,
      stop: () => new Promise(done => {
        server.closeAllConnections();
        server.close(() => done());
      }),
    }));
  });
}
function servePage(html) {
  return listen(http.createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" });
    response.end(html);
  }));
}
function readableByAny(address) {
  const site = new URL(address);
  return listen(http.createServer((request, response) => {
    const asked = http.request({ host: site.hostname, port: site.port, path: request.url, method: request.method,
                                 headers: { ...request.headers, host: site.host } }, answer => {
      response.writeHead(answer.statusCode, { ...answer.headers, "access-control-allow-origin": "*" });
      answer.pipe(response);
    });
    asked.on("error", () => response.writeHead(502).end());
    request.pipe(asked);
  }));
}
// The site from `address` as a slow connection brings it: the program's
// WebAssembly a few kilobytes at a time.
function slowly(address) {
  const site = new URL(address);
  const kChunk = 16 * 1024;
  const kEveryMs = 100;
  return listen(http.createServer((request, response) => {
    const asked = http.request({ host: site.hostname, port: site.port, path: request.url, method: request.method,
                                 headers: { ...request.headers, host: site.host } }, async answer => {
      response.writeHead(answer.statusCode, answer.headers);
      if (!request.url.endsWith(".wasm")) {
        answer.pipe(response);
        return;
      }
      const body = [];
      for await (const chunk of answer) body.push(chunk);
      const whole = Buffer.concat(body);
      for (let at = 0; at < whole.length && !response.destroyed; at += kChunk) {
        response.write(whole.subarray(at, at + kChunk));
        await sleep(kEveryMs);
      }
      response.end();
    });
    asked.on("error", () => response.writeHead(502).end());
    request.pipe(asked);
  }));
}

// Put in the page before its own script: what the loading line said, from
// the moment the page's text was all there.
function watchTheLoading() {
  const seen = { atFirst: null, said: [] };
  window.telaLoading = seen;
  document.addEventListener("DOMContentLoaded", () => {
    const line = document.getElementById("loading");
    seen.atFirst = { shown: line.checkVisibility() && line.getBoundingClientRect().height > 0, text: line.textContent };
    new MutationObserver(() => seen.said.push(line.textContent)).observe(line, { childList: true, characterData: true, subtree: true });
  });
}

// The frame on `page` that holds the game from `address`.
const gameFrame = (page, address) => until(() => page.frames().find(frame => frame.url().startsWith(address)), "the game's frame");
const noticeOf = frame => frame.evaluate(() => document.getElementById("notice")?.textContent ?? "");

for (const browserCase of browsers) {
  describe(browserCase.name, () => {
    let browser;
    let server;
    suiteBrowser({ headless: true, ...browserCase.options }, (launched, served) => { browser = launched; server = served; });

    async function openGame(density, viewport = { width: 500, height: 640 }) {
      const page = await browser.newPage();
      const errors = [];
      page.on("pageerror", error => errors.push(error.message));
      await page.setViewport({ ...viewport, deviceScaleFactor: density });
      await page.goto(server.address);
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the player's car");
      page.errors = errors;
      return page;
    }

    for (const density of [1, 2]) {
      describe(`at ${density * 100} %`, () => {
        test("the window shows the board, its labels and the car at the start, sharp", { timeout }, async () => {
          const page = await openGame(density);
          const layout = await page.evaluate(() => {
            const form = document.querySelector("#tela .form").getBoundingClientRect();
            const edge = document.querySelector("#tela .grid").getBoundingClientRect();
            const canvas = document.querySelector("#tela canvas");
            const labels = [...document.querySelectorAll("#tela .label")].map(label => {
              const box = label.getBoundingClientRect();
              return { text: label.textContent, left: box.left - form.left, top: box.top - form.top, right: box.right - form.left };
            });
            return {
              title: document.title,
              form: [form.width, form.height, Math.round(form.left + form.width / 2), innerWidth / 2],
              board: [edge.left - form.left, edge.top - form.top, edge.width, edge.height],
              canvas: [canvas.width, canvas.height],
              focused: document.activeElement === canvas,
              labels,
            };
          });
          assert.equal(layout.title, "tela");
          assert.deepEqual(layout.form.slice(0, 2), [378, 560]);
          assert.equal(layout.form[2], layout.form[3], "centred in the page");
          assert.deepEqual(layout.board, [58, 17, 263, 535]);
          // The board's client area and its edge of 2, in the screen's own pixels.
          assert.deepEqual(layout.canvas, [Math.round(263 * density), Math.round(535 * density)], "the screen's own pixels");
          assert.ok(layout.focused, "the board has the keyboard focus");
          const [title, score] = layout.labels.sort((a, b) => a.top - b.top);
          assert.equal(title.text, "Score");
          assert.deepEqual([title.left, title.top], [8, 24]);
          assert.equal(score.left, 8);
          assert.equal(score.top, 48);
          assert.ok(title.right < 58 && score.right < 58, "the labels stay clear of the board");
          assert.deepEqual(await howToPlay(page), { shown: true, says: "A steers left, D steers right.", below: true,
                                                    inPageColours: true }, "how to play, below the game");

          const board = await readBoard(page);
          assert.deepEqual(cellsOf(board, "R"), kStartCar.slice().sort((a, b) => a[1] - b[1] || a[0] - b[0]));
          assert.ok(board.slice(40).join("").replace(/R/g, ".").split("").every(cell => cell === "."),
                    `only the car near the bottom:\n${board.join("\n")}`);
          assert.deepEqual(page.errors, []);
          await page.close();
        });

        test("A and D steer one column a key, up to each edge; other keys do nothing", { timeout }, async () => {
          const page = await openGame(density);
          await page.keyboard.type("a");
          await until(async () => carColumn(await readBoard(page)) === 14, "one column left");
          await page.keyboard.type("aaaaaaaaaaaaaaaaaaaa");
          await until(async () => carColumn(await readBoard(page)) === 1, "the left edge");
          await page.keyboard.type("DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
          await until(async () => carColumn(await readBoard(page)) === 28, "the right edge");
          await page.keyboard.type("a");
          await until(async () => carColumn(await readBoard(page)) === 27, "back from the edge");

          for (const key of ["ArrowLeft", "ArrowRight", "F1", "w", "7", " "]) await page.keyboard.press(key);
          for (const modifier of ["Alt", "Control"]) {
            await page.keyboard.down(modifier);
            await page.keyboard.press("a");
            await page.keyboard.press("d");
            await page.keyboard.up(modifier);
          }
          await page.keyboard.type("d");  // a marker: everything before it is handled
          await until(async () => carColumn(await readBoard(page)) === 28, "the marker's step");
          assert.equal(await page.evaluate(() => scrollY), 0, "the page did not scroll");
          assert.deepEqual(page.errors, []);
          await page.close();
        });
      });
    }

    test("keys reach the game wherever the focus is on the page", { timeout }, async () => {
      const page = await openGame(1);
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
      await page.keyboard.type("aaa");
      await until(async () => carColumn(await readBoard(page)) === 12, "three columns left after Tab");
      const { form } = await layoutOf(page);
      await page.mouse.click(form.right + 30, form.top + 100);  // beside the game
      await page.keyboard.type("ddd");
      await until(async () => carColumn(await readBoard(page)) === 15, "three columns right after a click beside the game");
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test("at any density every cell on the screen is a whole square of one size, and the board is whole", { timeout }, async () => {
      for (const density of [0.5, 0.67, 0.8, 0.9, 1.1, 1.2, 1.333, 1.75, 2.625]) {
        const page = await openGame(density, { width: 500, height: 720 });
        const { cell, rows, edge } = await wholeScreenBoard(page);
        const shown = rows.join("\n");
        assert.equal(cell, Math.round(8 * density), `cells at ${density}`);
        assert.ok(!shown.includes("?"), `at ${density} every cell a square of ${cell} pixels in one colour:\n${shown}`);
        assert.ok(edge, `at ${density} the board's edge right round its cells`);
        assert.deepEqual(cellsOf(rows, "R"), startCar(), `the car whole at its start at ${density}`);
        const { form, canvas } = await layoutOf(page);
        assert.ok(canvas.bottom <= form.bottom && canvas.right <= form.right, `the board inside the window at ${density}`);
        await page.close();
      }
    });

    test("in a window smaller than the game, the game fits it, whole and sharp", { timeout }, async () => {
      // 375 pixels at 262.5 % is a hair less than the game once its cells
      // are whole pixels there; 300 at 125 % centres the game half a pixel
      // off the screen's.
      for (const [viewport, density] of [[{ width: 900, height: 450 }, 1], [{ width: 740, height: 360 }, 1],
                                         [{ width: 360, height: 640 }, 1], [{ width: 375, height: 667 }, 2.625],
                                         [{ width: 300, height: 300 }, 1.25]]) {
        const what = `${viewport.width} x ${viewport.height} at ${density * 100} %`;
        const page = await openGame(density, viewport);
        const layout = await layoutOf(page);
        assert.ok(layout.form.left >= 0 && layout.form.top >= 0, `${what}: the game's top left on the page`);
        assert.ok(layout.form.right <= viewport.width && layout.form.bottom <= viewport.height,
                  `${what}: the game's bottom right on the page: ${JSON.stringify(layout.form)}`);
        assert.ok(layout.scroll[2] <= viewport.width && layout.scroll[3] <= viewport.height, `${what}: nothing to scroll to`);
        const { rows, edge } = await wholeScreenBoard(page);
        assert.ok(!rows.join("").includes("?"), `${what}: every cell a whole square:\n${rows.join("\n")}`);
        assert.ok(edge, `${what}: the board's edge right round its cells`);
        assert.deepEqual(cellsOf(rows, "R"), startCar());
        await page.keyboard.type("dd");
        await until(async () => carColumn(await readBoard(page)) === 17, `${what}: steering`);
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    });

    // Cells of whole pixels make the game a little taller at some densities
    // than at others: 318 pixels high at 200 %, it fits at 54 % with cells of
    // 9 pixels, too tall, and at 53 % with cells of 8, short enough for 54 %.
    test("in a window the game only just fits, it settles at one size", { timeout }, async () => {
      const page = await openGame(2, { width: 700, height: 318 });
      // Once the board is whole on the screen, as a player first sees it,
      // it stays as it is.
      const { rows, edge } = await wholeScreenBoard(page);
      assert.ok(!rows.join("").includes("?") && edge, `every cell a whole square:\n${rows.join("\n")}`);
      const resized = await page.evaluate(() => new Promise(resolve => {
        let times = 0;
        new MutationObserver(changes => { times += changes.length; })
          .observe(document.getElementById("tela"), { subtree: true, attributes: true, attributeFilter: ["width", "height"] });
        setTimeout(() => resolve(times), 1000);
      }));
      assert.equal(resized, 0, "the board laid out again and again");
      const layout = await layoutOf(page);
      assert.ok(layout.form.top >= 0 && layout.form.bottom <= 318, `the whole game on the page: ${JSON.stringify(layout.form)}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test("a hidden page holds the game still, and shown again it goes on", { timeout }, async () => {
      const page = await openGame(1);
      const score = () => page.evaluate(() => Number(document.querySelector("#tela [data-name=lbl_score]").textContent));
      await until(async () => (await score()) >= 10, "the first points");
      const other = await browser.newPage();
      await other.bringToFront();
      await until(() => page.evaluate(() => document.hidden), "the page hidden");
      await sleep(500);
      const held = { board: await readBoard(page), score: await score() };
      await sleep(15000);
      assert.deepEqual({ board: await readBoard(page), score: await score() }, held, "the game moved while hidden");
      await page.bringToFront();
      await until(async () => (await score()) > held.score, "the score rising once shown", 3000);
      await until(async () => (await readBoard(page)).join() !== held.board.join(), "the board moving once shown", 3000);
      await other.close();
      await page.close();
    });

    test("any error that stops the game says so on the page", { timeout }, async () => {
      const kinds = [
        ["a trap in the program", page => page.evaluate(() => { for (let i = 1; i < wasmTable.length; ++i) wasmTable.set(i, null); })],
        // The page's own script, as a script of the page (not one the driver
        // evaluates, whose errors the browser keeps from the page).
        ["an error thrown in its script",
         page => page.addScriptTag({ content: 'telaPage.colours.clear(); telaPage.rgb = () => { throw new Error("injected"); };' })],
        ["an abort", page => page.evaluate(() => setTimeout(() => abort("injected"), 0))],
      ];
      for (const [kind, inject] of kinds) {
        const page = await openGame(1);
        await inject(page);
        const said = await until(() => page.evaluate(() => document.getElementById("notice").textContent), kind);
        assert.match(said, /^tela stopped: .*Reload the page/, kind);
        assert.ok(await page.evaluate(() => !document.getElementById("game").checkVisibility()), `${kind}: the game's place is empty`);
        await page.close();
      }
      // A browser without what the game needs says so before it starts.
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => { delete HTMLDialogElement.prototype.showModal; });
      await page.goto(server.address);
      const said = await until(() => page.evaluate(() => document.getElementById("notice").textContent), "the missing feature");
      assert.match(said, /^tela cannot start: this browser does without dialog boxes/);
      await page.close();
    });

    test("the board follows a change of density, and the window and the board's edge the system's dark colours", { timeout }, async () => {
      const page = await openGame(1);
      // As a zoom to 200 % does: twice the density, and a narrower page.
      await page.setViewport({ width: 450, height: 640, deviceScaleFactor: 2 });
      await until(() => page.evaluate(() => document.querySelector("#tela canvas").width === 526), "a canvas of 526 pixels");
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the car in cells of 16 pixels");

      // The window's face and text, a cell, and the edge's outer corners:
      // its shadow at the top left, its highlight at the bottom right.
      const colours = shown => shown.evaluate(() => {
        const form = getComputedStyle(document.querySelector("#tela .form"));
        const canvas = document.querySelector("#tela canvas");
        const pixel = (x, y) => [...canvas.getContext("2d").getImageData(x, y, 1, 1).data.slice(0, 3)];
        const edge = Math.max(1, Math.round(2 * telaPage.density()));
        return {
          window: form.backgroundColor, text: form.color, board: pixel(edge + 8, edge + 8),
          shadow: pixel(0, 0), highlight: pixel(canvas.width - 1, canvas.height - 1),
        };
      });
      let light;
      let dark;
      if (browserCase.name === "Chromium") {
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
        light = await colours(page);
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
        // The page's colours change at once, the board's at its next frame.
        dark = await until(async () => {
          const seen = await colours(page);
          return seen.window !== light.window && String(seen.shadow) !== String(light.shadow) ? seen : null;
        }, "the dark colours");
      } else {
        // Firefox's automation cannot change the colour scheme of a page
        // that is open: a Firefox told the system is dark opens the game.
        light = await colours(page);
        const darkBrowser = await puppeteer.launch({
          headless: true, ...browserCase.options,
          extraPrefsFirefox: { "layout.css.prefers-color-scheme.content-override": 0 },
        });
        try {
          const darkPage = await darkBrowser.newPage();
          await darkPage.goto(server.address);
          await until(async () => cellsOf(await readBoard(darkPage), "R").length === 7, "the player's car");
          dark = await colours(darkPage);
        } finally {
          await closeBrowser(darkBrowser);
        }
      }
      assert.notEqual(light.window, dark.window, "the window's colour follows the system's");
      assert.notEqual(light.text, dark.text, "so does its text's");
      assert.notDeepEqual(light.shadow, dark.shadow, "and the edge's");
      assert.notDeepEqual(light.highlight, dark.highlight, "both its lines");
      const sum = ([r, g, b]) => r + g + b;
      assert.ok(sum(light.shadow) < sum(light.highlight), `a sunken edge, its shadow above: ${JSON.stringify(light)}`);
      for (const edge of [light.shadow, light.highlight, dark.shadow, dark.highlight])
        assert.ok(![[0, 0, 0], [192, 192, 192], [255, 0, 0]].some(cell => String(cell) === String(edge)), `${edge} is no cell's`);
      assert.deepEqual(light.board, [192, 192, 192]);
      assert.deepEqual(dark.board, [192, 192, 192], "the board stays silver");
      await page.close();
    });

    test("cars fall one row a tick at the first stage's 150 ms, and the score rises by 10 a second", { timeout }, async () => {
      const page = await openGame(1);
      // The page's own clock, at each change of the lowest black row and of
      // the score, for 3.5 seconds, or until a car has fallen a dozen rows:
      // the board as often as it can be read, the score as the program
      // writes it.
      const seen = await page.evaluate(() => new Promise(resolve => {
        const canvas = document.querySelector("#tela canvas");
        const score = [...document.querySelectorAll("#tela .label")].sort((a, b) => a.offsetTop - b.offsetTop)[1];
        const rows = [];
        const scores = [[performance.now(), score.textContent]];
        new MutationObserver(() => scores.push([performance.now(), score.textContent]))
          .observe(score, { childList: true, characterData: true, subtree: true });
        let lowest = -1;
        const started = performance.now();
        const look = () => {
          // The cells inside the board's edge of 2.
          const pixels = canvas.getContext("2d").getImageData(2, 2, 240, 480).data;
          let row = -1;
          for (let r = 0; r < 60; ++r)
            for (let c = 0; c < 30; ++c)
              if (pixels[((r * 8 + 4) * 240 + c * 8 + 4) * 4 + 1] === 0 && pixels[((r * 8 + 4) * 240 + c * 8 + 4) * 4] === 0) row = r;
          const now = performance.now();
          if (row !== lowest) { rows.push([now, row]); lowest = row; }
          if (now - started < 3500 || (rows.length < 12 && now - started < 8000)) setTimeout(look, 2);
          else resolve({ rows, scores });
        };
        look();
      }));
      const steps = seen.rows.slice(1).map(([time, row], i) => [time - seen.rows[i][0], row - seen.rows[i][1]])
        .filter(([, rows]) => rows === 1).map(([ms]) => ms).sort((a, b) => a - b);
      assert.ok(steps.length >= 10, `a car fell row by row: ${JSON.stringify(seen.rows)}`);
      const median = steps[steps.length >> 1];
      assert.ok(Math.abs(median - 150) <= 15, `median tick ${median} ms`);

      const values = seen.scores.map(([, text]) => Number(text));
      for (let i = 1; i < values.length; ++i) assert.equal(values[i], values[i - 1] + 10);
      assert.ok(values.length >= 3, `the score rose: ${JSON.stringify(seen.scores)}`);
      // A second between two scores, give or take how late the browser
      // wakes the program: on a busy machine tens of milliseconds, which
      // the next second does not inherit. How close the seconds keep to
      // the clock is the benchmark's to measure.
      const gaps = seen.scores.slice(2).map(([time], i) => time - seen.scores[i + 1][0]);
      for (const gap of gaps) assert.ok(gap >= 900 && gap <= 1100, `a second between scores: ${gap} ms`);
      await page.close();
    });

    test("a car landing on the player's shows \"Game Over\", and Return ends the game", { timeout: kLongTestMs }, async () => {
      const page = await openGame(1);
      // Under the lowest car, and wait for it.
      const board = await until(async () => {
        const shown = await readBoard(page);
        return cellsOf(shown, "B").some(([, row]) => row >= 2) ? shown : null;
      }, "a falling car", 10000);
      const black = cellsOf(board, "B");
      const target = black[black.length - 1][0];  // the lowest car's
      const steps = target - carColumn(board);
      await page.keyboard.type((steps < 0 ? "a" : "d").repeat(Math.abs(steps)));
      await until(() => page.evaluate(() => document.getElementById("box").open), "the box", 15000);

      const playing = await endOfGame(page);
      assert.equal(playing.shown, false, "no end line while the game plays");
      const box = await page.evaluate(() => ({
        caption: document.getElementById("box-caption").textContent,
        text: document.getElementById("box-text").textContent,
        buttons: [...document.querySelectorAll("#box button")].map(button => button.textContent),
        focused: document.activeElement.textContent,
        captionWhole: document.getElementById("box-caption").scrollWidth <= document.getElementById("box-caption").clientWidth,
      }));
      assert.deepEqual(box, { caption: ":/", text: "Game Over", buttons: ["OK"], focused: "OK", captionWhole: true });

      const underTheBox = await readBoard(page);
      await page.keyboard.type("ad");
      await sleep(300);
      assert.deepEqual(await readBoard(page), underTheBox, "no key or tick reaches the game under the box");

      await page.keyboard.press("Enter");
      await until(() => page.evaluate(() => !document.getElementById("box").open), "the box to close");
      const ended = await seeTheEnd(page, playing);
      assert.equal(await howToPlay(page).then(how => how.shown), false, "the end line in the place of how to play");
      assert.equal(await page.evaluate(() => document.getElementById("notice").textContent), "");
      const final = await readBoard(page);
      assert.ok(cellsOf(final, "R").length > 0 && !final.join("").includes("?"), "the final board stays on the page");
      await page.keyboard.type("aadd");
      await sleep(400);
      assert.deepEqual(await readBoard(page), final, "no tick or key is handled after the end");

      // The next game, on a new page.
      await Promise.all([page.waitForNavigation(), page.click("#again")]);
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, "a new game's car");
      assert.equal(await page.evaluate(() => document.querySelector("#tela [data-name=lbl_score]").textContent), "0");
      assert.equal((await endOfGame(page)).shown, false, "no end line in the new game");
      await page.keyboard.type("a");
      await until(async () => carColumn(await readBoard(page)) === 14, "the new game steered");
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test("after a first visit the game plays with the server gone", { timeout }, async () => {
      const own = await serve(site);
      const page = await browser.newPage();
      try {
        await page.goto(own.address);
        await until(() => page.evaluate(() => !!navigator.serviceWorker.controller), "the service worker to keep the site");
      } finally {
        await own.stop();
      }
      await page.reload();
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the player's car, offline");
      await page.close();
    });

    test("a site missing a file says so in plain words", { timeout }, async () => {
      const broken = fs.mkdtempSync(path.join(os.tmpdir(), "tela-site-"));
      fs.cpSync(site, broken, { recursive: true });
      fs.rmSync(path.join(broken, fs.readdirSync(broken).find(name => /^tela\..*\.wasm$/.test(name))));
      fs.rmSync(path.join(broken, "service-worker.js"));
      const own = await serve(broken);
      try {
        const page = await browser.newPage();
        await page.goto(own.address);
        const said = await until(() => page.evaluate(() => document.getElementById("notice").textContent),
                                 "the page to say why");
        assert.match(said, /^tela cannot start: a file of the game could not be loaded: tela\.[0-9a-f]+\.wasm \(.+\)\. Reload/);
        await page.close();
      } finally {
        await own.stop();
        fs.rmSync(broken, { recursive: true });
      }
    });

    test("over a slow connection the page says at once that the game loads, and how much has come", { timeout }, async () => {
      const host = await slowly(server.address);
      try {
        const page = await browser.newPage();
        await page.setViewport({ width: 500, height: 640 });
        await page.evaluateOnNewDocument(watchTheLoading);
        await page.goto(host.address, { waitUntil: "domcontentloaded" });
        await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the player's car", 20000);
        const seen = await page.evaluate(() => ({
          ...telaLoading,
          hidden: !document.getElementById("loading").checkVisibility(),
          notice: document.getElementById("notice").textContent,
        }));
        assert.deepEqual(seen.atFirst, { shown: true, text: "Loading tela…" }, "the loading line from the first");
        const counts = seen.said.map(text => text.match(/^Loading tela: (\d+) KB of (\d+) KB$/)).filter(Boolean)
          .map(([, arrived, size]) => [Number(arrived), Number(size)]);
        assert.ok(counts.length >= 3, `how much has come, as it comes: ${JSON.stringify(seen.said)}`);
        assert.ok(counts.every(([arrived, size], i) => arrived <= size && (i === 0 || arrived >= counts[i - 1][0])),
                  JSON.stringify(seen.said));
        assert.equal(seen.hidden, true, "the loading line gone once the game shows");
        assert.equal(seen.notice, "");
        await page.close();
      } finally {
        await host.stop();
      }
    });

    // A frame sandboxed to scripts alone has an origin of its own, which
    // is no site's: the game there cannot keep itself for visits without
    // the network, and its host's files are another origin's.
    const sandboxed = address => `<!DOCTYPE html><title>another site</title>
      <iframe sandbox="allow-scripts" src="${address}" width="480" height="620" style="border: 0"></iframe>`;

    test("in a frame on another site, sandboxed to scripts alone, the game plays", { timeout }, async () => {
      const host = await readableByAny(server.address);
      const outer = await servePage(sandboxed(host.address));
      try {
        const page = await browser.newPage();
        await page.setViewport({ width: 520, height: 660 });
        await page.goto(outer.address);
        const frame = await gameFrame(page, host.address);
        await until(async () => (await noticeOf(frame)) || cellsOf(await readBoard(frame), "R").length === 7,
                    "the player's car, or the page saying why not");
        assert.equal(await noticeOf(frame), "", "nothing said in the game's place");
        assert.equal(await frame.evaluate(() => origin), "null", "the frame's origin is no site's");
        // The player clicks on the frame, beside the game, and steers.
        const box = await (await frame.frameElement()).boundingBox();
        await page.mouse.click(box.x + 10, box.y + 10);
        await page.keyboard.type("a");
        await until(async () => carColumn(await readBoard(frame)) === 14, "one column left");
        await page.keyboard.type("ddd");
        await until(async () => carColumn(await readBoard(frame)) === 17, "three columns right");
        assert.equal(await noticeOf(frame), "");
        await page.close();
      } finally {
        await outer.stop();
        await host.stop();
      }
    });

    test("in such a frame, from a host that lets no other site read its files, the page names the file", { timeout }, async () => {
      const outer = await servePage(sandboxed(server.address));
      try {
        const page = await browser.newPage();
        await page.goto(outer.address);
        const frame = await gameFrame(page, server.address);
        const said = await until(() => noticeOf(frame), "the page to say why");
        assert.match(said, /^tela cannot start: a file of the game could not be loaded: tela\.[0-9a-f]+\.wasm \(.+\)\. Reload/);
        await page.close();
      } finally {
        await outer.stop();
      }
    });
  });

  // With another page in front, in a browser as a player has it, which
  // slows down the pages behind.
  describe(`${browserCase.name}, behind another page`, () => {
    let browser;
    let server;
    suiteBrowser(asPlayersHaveIt(browserCase), (launched, served) => { browser = launched; server = served; });

    test("a game opened behind the page being read holds still until first shown, then plays", { timeout }, async () => {
      const page = await browser.newPage();
      const reading = await browser.newPage();
      await until(() => page.evaluate(() => document.hidden), "the new page behind the one being read");
      const errors = [];
      page.on("pageerror", error => errors.push(error.message));
      await page.setViewport({ width: 500, height: 640 });
      await page.evaluateOnNewDocument(watchThePage);
      await page.goto(server.address);
      await until(() => page.evaluate(() => telaWatched.scores.some(([, text]) => text === "0")), "the game, behind");
      // As long as a player may take to come to it.
      await sleep(10000);
      const behind = await page.evaluate(() => ({
        hidden: telaWatched.changes.every(([, hidden]) => hidden),
        points: telaWatched.scores.filter(([, text]) => Number(text) !== 0).length,
        box: document.getElementById("box").open,
      }));
      assert.deepEqual(behind, { hidden: true, points: 0, box: false }, "the game played behind");

      await show(page);
      const board = await until(async () => {
        const shown = await readBoard(page);
        return cellsOf(shown, "R").length === 7 ? shown : null;
      }, "the player's car, shown");
      // Each timer had its whole period ahead of it: the first tick, which
      // may bring a car in rows 1 to 4, came 150 ms after the page showed.
      const since = await page.evaluate(() => performance.now() - telaWatched.changes.at(-1)[0]);
      assert.ok(lowestCar(board) <= 3 + Math.floor(since / 150),
                `a car at row ${lowestCar(board)} ${since} ms after the page showed:\n${board.join("\n")}`);
      await until(() => page.evaluate(() => telaWatched.scores.some(([, text]) => text === "10")), "the first points");
      const first = await page.evaluate(() => telaWatched.scores.find(([, text]) => text === "10")[0] - telaWatched.changes.at(-1)[0]);
      assert.ok(first >= 990, `the first points ${first} ms after the page showed`);
      await page.keyboard.type("a");
      await until(async () => carColumn(await readBoard(page)) === 14, "one column left");
      assert.deepEqual(errors, []);
      await reading.close();
      await page.close();
    });

    // Many returns to the tab in a short time, shown for about a second in
    // all: the game goes on only for the time it is shown, so many returns
    // earn no more than a second shown does.
    test("hidden and shown again and again, the game goes on only while it shows", { timeout }, async () => {
      const other = await browser.newPage();
      const page = await browser.newPage();
      await page.setViewport({ width: 500, height: 640 });
      await page.evaluateOnNewDocument(watchThePage);
      await page.goto(server.address);
      // A car on its way down, below where new ones come, on the painted board.
      await until(async () => {
        const board = await readBoard(page);
        return cellsOf(board, "R").length === 7 && lowestCar(board) >= 5;
      }, "a car falling", 20000);
      const start = await lookAtFrame(page);
      assert.ok(start.lowest >= 5, `a car falling at row ${start.lowest}`);
      for (let time = 0; time < 15; ++time) {
        await hide(page, other);
        await sleep(250);
        await show(page);
        await painted(page);
      }
      const end = await lookAtFrame(page);
      const shown = await page.evaluate(([from, to]) => ({
        ms: telaWatched.shownBetween(from, to),
        changes: telaWatched.changes.filter(([at]) => at >= from && at <= to).length,
      }), [start.framed.at, end.read.at]);
      assert.equal(shown.changes, 30, "hidden and shown 15 times");
      // The page notes each change a moment before the game holds or goes on.
      const allowed = shown.ms + 10 * shown.changes;
      assert.equal(end.box, false, "the game went on to its end");
      const points = end.read.score - start.framed.score;
      assert.ok(points <= 10 * (Math.floor(allowed / 1000) + 1), `${points} points in ${shown.ms} ms shown`);
      const rows = end.lowest - start.lowest;
      assert.ok(rows <= Math.floor(allowed / 150) + 1, `the car fell ${rows} rows in ${shown.ms} ms shown`);
      await until(async () => (await lookAtFrame(page)).read.score > end.read.score, "the score rising, shown");
      await other.close();
      await page.close();
    });
  });
}

// A phone or tablet without a keyboard: the game takes the screen it has,
// and A and D are buttons beside it, tapped or held as keys are typed or
// held. Chromium's emulation of a phone's touch screen.
describe("Chromium on a phone, by touch", () => {
  let browser;
  let server;
  suiteBrowser({ headless: true, ...browsers[0].options }, (launched, served) => { browser = launched; server = served; });

  for (const [width, height, density] of [[360, 640, 2.625], [390, 844, 3]]) {
    test(`${width} x ${height} at ${density * 100} %: the whole game, steered by taps to both edges, the box and the end`, { timeout: kLongTestMs }, async () => {
      const page = await browser.newPage();
      const errors = [];
      page.on("pageerror", error => errors.push(error.message));
      await page.setViewport({ width, height, deviceScaleFactor: density, isMobile: true, hasTouch: true });
      await page.goto(server.address);
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the player's car");

      const layout = await layoutOf(page);
      const buttons = await page.evaluate(() => [...document.querySelectorAll("#touch button")].map(button => {
        const rect = button.getBoundingClientRect();
        return { key: button.dataset.key, left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
      }));
      const inside = box => box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height;
      assert.ok(inside(layout.form), `the whole game on the screen: ${JSON.stringify(layout.form)}`);
      assert.equal(buttons.length, 2);
      for (const button of buttons) {
        assert.ok(inside(button), `${button.key} on the screen`);
        assert.ok(button.right - button.left >= 48 && button.bottom - button.top >= 48, `${button.key} large enough for a thumb`);
        const apart = button.right <= layout.form.left || button.left >= layout.form.right ||
                      button.bottom <= layout.form.top || button.top >= layout.form.bottom;
        assert.ok(apart, `${button.key} does not cover the game`);
      }
      const { rows, edge } = await wholeScreenBoard(page);
      assert.ok(!rows.join("").includes("?"), `every cell whole:\n${rows.join("\n")}`);
      assert.ok(edge, "the board's edge right round its cells");
      assert.equal((await howToPlay(page)).shown, false, "the buttons say how to play");

      const middle = key => {
        const button = buttons.find(b => b.key === key);
        return [(button.left + button.right) / 2, (button.top + button.bottom) / 2];
      };
      const column = async () => carColumn(await readBoard(page));
      await page.touchscreen.tap(...middle("a"));
      await until(async () => (await column()) === 14, "one column left on a tap");
      // Held, as a held key repeats.
      await page.touchscreen.touchStart(...middle("d"));
      await until(async () => (await column()) === 28, "the right edge, D held");
      await page.touchscreen.touchEnd();
      await page.touchscreen.touchStart(...middle("a"));
      await until(async () => (await column()) === 1, "the left edge, A held");
      await page.touchscreen.touchEnd();

      // Under the lowest car still above the player's, a step at a time,
      // until one lands on it: a car that has passed by the time the
      // player's gets there (steps take their time on a busy machine) is
      // followed by the next.
      const opened = () => page.evaluate(() => document.getElementById("box").open);
      await until(async () => {
        if (await opened()) return true;
        const board = await readBoard(page);
        const red = cellsOf(board, "R");
        if (red.length !== 7) return false;  // being hit
        const top = red[0][1];
        const above = cellsOf(board, "B").filter(([, row]) => row < top);
        if (above.length === 0) return false;
        // A wheel of the lowest car's lowest row; the player's car reaches
        // it from columns 1 to 28.
        const target = Math.min(Math.max(above[above.length - 1][0], 1), 28);
        const at = red[0][0];
        if (target === at) return false;
        await page.touchscreen.tap(...middle(target < at ? "a" : "d"));
        await until(async () => {
          if (await opened()) return true;
          const now = cellsOf(await readBoard(page), "R");
          return now.length !== 7 || now[0][0] !== at;
        }, "a step");
        return false;
      }, "the box", 60000);
      const ok = await page.evaluate(() => {
        const rect = document.querySelector("#box button").getBoundingClientRect();
        return { middle: [(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2], size: [rect.width, rect.height] };
      });
      assert.ok(ok.size[0] >= 44 && ok.size[1] >= 44, `the box's OK large enough for a thumb: ${ok.size}`);
      const playing = await endOfGame(page);
      await page.touchscreen.tap(...ok.middle);
      await until(() => page.evaluate(() => !document.getElementById("box").open), "the box to close on a tap");
      const ended = await seeTheEnd(page, playing);
      assert.ok(ended.again.width >= 44 && ended.again.height >= 44, "Play again large enough for a thumb");
      assert.ok(ended.again.bottom <= height, "Play again on the screen");
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // A tablet held upright and a phone held sideways: the game as large as
  // the screen holds beside its buttons, its cells whole pixels.
  const screens = [
    { name: "a tablet, 768 x 1024 at 200 %", viewport: { width: 768, height: 1024, deviceScaleFactor: 2 } },
    { name: "a phone held sideways, 844 x 390 at 300 %", sideways: true,
      viewport: { width: 844, height: 390, deviceScaleFactor: 3, isLandscape: true } },
  ];
  for (const { name, viewport, sideways } of screens) {
    test(`on ${name} the game takes the room it has, its buttons beside or below it`, { timeout }, async () => {
      const page = await browser.newPage();
      await page.setViewport({ ...viewport, isMobile: true, hasTouch: true });
      await page.goto(server.address);
      await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the player's car");
      const { rows, edge } = await wholeScreenBoard(page);
      assert.ok(!rows.join("").includes("?"), `every cell whole:\n${rows.join("\n")}`);
      assert.ok(edge, "the board's edge right round its cells");
      const seen = await page.evaluate(() => {
        const rect = element => {
          const box = element.getBoundingClientRect();
          return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
        };
        const below = document.getElementById("below");
        return {
          form: rect(document.querySelector("#tela .form")),
          stage: rect(document.getElementById("stage")),
          below: getComputedStyle(below).position === "fixed" ? 0 : below.offsetHeight,
          a: rect(document.querySelector("#touch [data-key=a]")),
          d: rect(document.querySelector("#touch [data-key=d]")),
        };
      });
      const { width, height } = viewport;
      const inside = box => box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height;
      assert.ok(inside(seen.form), `the whole game on the screen: ${JSON.stringify(seen.form)}`);
      // As large as it fits: across or down, it fills its room but for
      // less than the next whole pixel a cell would add.
      const room = { width: seen.stage.width, height: seen.stage.height - 8 - seen.below };
      const filled = Math.max(seen.form.width / room.width, seen.form.height / room.height);
      assert.ok(filled >= 0.9 && filled <= 1.001, `the game fills ${filled} of its room: ${JSON.stringify(seen)}`);
      if (!sideways) assert.ok(seen.form.width > 378, "the game scaled up to the screen");
      for (const key of ["a", "d"]) {
        const button = seen[key];
        assert.ok(inside(button), `${key} on the screen`);
        assert.ok(button.width >= 48 && button.height >= 48, `${key} large enough for a thumb`);
      }
      if (sideways) {
        assert.ok(seen.a.right <= seen.form.left && seen.d.left >= seen.form.right, "A left of the game, D right of it");
      } else {
        assert.ok(seen.a.top >= seen.form.bottom && seen.d.top >= seen.form.bottom, "A and D below the game");
      }
      const middle = box => [(box.left + box.right) / 2, (box.top + box.bottom) / 2];
      await page.touchscreen.tap(...middle(seen.d));
      await until(async () => carColumn(await readBoard(page)) === 16, "one column right on a tap");
      await page.close();
    });
  }

  // A phone's game with the car at the left edge, the whole board ahead of
  // it, and the middles of its buttons.
  async function fromTheLeftEdge() {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
    await page.goto(server.address);
    await until(async () => cellsOf(await readBoard(page), "R").length === 7, "the player's car");
    const [a, d] = await page.evaluate(() => ["a", "d"].map(key => {
      const rect = document.querySelector(`#touch [data-key=${key}]`).getBoundingClientRect();
      return [(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2];
    }));
    await page.touchscreen.touchStart(...a);
    await until(async () => carColumn(await readBoard(page)) === 1, "the left edge, A held");
    await page.touchscreen.touchEnd();
    return { page, a, d, column: async () => carColumn(await readBoard(page)) };
  }

  // As a window that loses the keyboard ends a held key's repeat.
  test("a finger held on a button while the page is hidden steers no further", { timeout }, async () => {
    const { page, d, column } = await fromTheLeftEdge();
    await page.evaluate(watchTheCar);
    const other = await browser.newPage();  // in front of the game until it is brought back
    await show(page);
    await page.touchscreen.touchStart(...d);
    await until(async () => (await column()) >= 3, "D held, repeating");
    await hide(page, other);
    await sleep(1500);
    await show(page);
    const seen = await until(() => page.evaluate(() => {
      const [[hiddenAt, hidden], [shownAt]] = telaCar.changes.slice(-2);
      const before = telaCar.frames.filter(([at]) => at < hiddenAt).at(-1);
      const after = telaCar.frames.find(([at]) => at > shownAt);
      return hidden && after ? { hiddenAt, before, after } : null;
    }), "the board painted once shown");
    // Before the page was hidden, the repeat went on since its last frame,
    // a column every 50 ms.
    const [framed, before] = seen.before;
    const allowed = 1 + Math.floor((seen.hiddenAt - framed) / 40);
    assert.ok(before >= 3 && before + allowed < 28, `the car at ${before} with room to go when the page was hidden`);
    assert.ok(seen.after[1] - before <= allowed, `the car went from column ${before} to ${seen.after[1]} while hidden`);
    // The finger lifted, a tap steers again.
    await page.touchscreen.touchEnd();
    const at = await column();
    await page.touchscreen.tap(...d);
    await until(async () => (await column()) === at + 1, "a column right on a tap");
    await other.close();
    await page.close();
  });

  test("a press the browser cancels steers no further", { timeout }, async () => {
    const { page, d, column } = await fromTheLeftEdge();
    await page.evaluate(watchTheCar);
    // How long the finger stays down once the press is cancelled: longer
    // than the wait before a held button repeats.
    const kStillDownMs = 600;
    // The browser cancels a press it takes for itself (a scroll, the
    // system's gesture): the button hears a pointercancel.
    await page.touchscreen.touchStart(...d);
    await until(async () => (await column()) >= 3, "D held, repeating");
    await page.evaluate(() => document.querySelector("#touch [data-key=d]").dispatchEvent(new PointerEvent("pointercancel", {
      pointerId: telaCar.pointers.at(-1), pointerType: "touch", isPrimary: true, bubbles: true,
    })));
    await painted(page);
    const cancelled = await column();
    assert.ok(cancelled < 20, `the car at ${cancelled} with room to go`);
    await sleep(kStillDownMs);
    await painted(page);
    assert.equal(await column(), cancelled, "the car went on after the press was cancelled");
    await page.touchscreen.touchEnd();

    // And a touch the browser's own input cancels.
    const input = await page.createCDPSession();
    await input.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: d[0], y: d[1] }] });
    await until(async () => (await column()) >= cancelled + 2, "D held again, repeating");
    await input.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
    await painted(page);
    const stopped = await column();
    assert.ok(stopped < 26, `the car at ${stopped} with room to go`);
    await sleep(kStillDownMs);
    await painted(page);
    assert.equal(await column(), stopped, "the car went on after the touch was cancelled");
    await input.detach();
    await page.close();
  });
});
