// What the browser tests share: the browsers, launched and closed, the board
// read back from the page or from the screen, and waiting for what a player
// waits for.
"use strict";

const assert = require("node:assert/strict");
const puppeteer = require("puppeteer-core");

const browsers = [
  { name: "Chromium", options: { browser: "chrome", executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] } },
  { name: "Firefox", options: { browser: "firefox", executablePath: "/usr/bin/firefox-esr" } },
];

const kStartCar = [[15, 61], [14, 62], [15, 62], [16, 62], [15, 63], [14, 64], [16, 64]];
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// How long a browser, or one of its contexts, is given to close: it takes
// well under a second.
const kCloseTime = 10 * 1000;

// Whether `promise` is fulfilled within `ms`; it is not waited for after.
function within(promise, ms) {
  let timer;
  const late = new Promise(resolve => { timer = setTimeout(resolve, ms, false); });
  return Promise.race([promise.then(() => true, () => false), late]).finally(() => clearTimeout(timer));
}

// Closes `browser`, and kills it with all its processes if it has not
// closed in its time: a browser stuck in a page that does not give it back
// would otherwise outlive the tests.
async function closeBrowser(browser) {
  const child = browser.process();
  const running = () => child && child.exitCode === null && child.signalCode === null;
  const exited = running() ? new Promise(resolve => child.once("exit", resolve)) : Promise.resolve();
  if (await within(browser.close(), kCloseTime) || !running()) return;
  try {
    process.kill(-child.pid, "SIGKILL");  // the browser leads a process group of its own
  } catch {
    child.kill("SIGKILL");
  }
  await within(exited, kCloseTime);
}

// A browser for a suite's tests, launched when a test first needs one. Each
// test runs `body` with a browser context of its own (caches, service
// workers and storage of its own), closed once it passes. A test that fails
// or runs out of its time (`t` is its context) closes the browser, killing
// it if need be: it may have left the browser in any state, or still be
// waiting on it. The next test launches another. The suite's `after` calls
// close().
function browserFor(options) {
  let launched;
  const close = async () => {
    const closing = launched;
    launched = undefined;
    const browser = await closing?.catch(() => null);
    if (browser) await closeBrowser(browser);
  };
  async function run(t, body) {
    const mine = (launched ??= puppeteer.launch({ headless: true, ...options }));
    const end = () => (launched === mine ? close() : undefined);
    t.signal.addEventListener("abort", end, { once: true });
    try {
      const context = await (await mine).createBrowserContext();
      const value = await body(context);
      if (!await within(context.close(), kCloseTime)) throw new Error("the test's browser context did not close");
      return value;
    } catch (error) {
      await end();
      throw error;
    } finally {
      t.signal.removeEventListener("abort", end);
    }
  }
  return { run, close };
}

// Every cell of the board as its canvas holds it, inside the board's edge:
// "R" red, "B" black, "." silver, "?" anything else; one string a row.
function readBoard(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector("#tela canvas");
    if (!canvas) return Array(65).fill("?".repeat(30));  // not made yet
    const cell = Math.round(8 * telaPage.density());
    const edge = Math.max(1, Math.round(2 * telaPage.density()));
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const rows = [];
    for (let row = 0; row < 65; ++row) {
      let line = "";
      for (let column = 0; column < 30; ++column) {
        const at = ((edge + row * cell + (cell >> 1)) * canvas.width + edge + column * cell + (cell >> 1)) * 4;
        const [r, g, b] = pixels.data.slice(at, at + 3);
        line += r === 255 && g === 0 && b === 0 ? "R" : r + g + b === 0 ? "B" : r === 192 && g === 192 && b === 192 ? "." : "?";
      }
      rows.push(line);
    }
    return rows;
  });
}

// The board as the screen shows it, from a screenshot of the page: the
// board found from the player's car (its top cell in column 15, row 61),
// each cell "R", "B" or "." where every one of its pixels is that colour,
// else "?"; the cells' size on the screen; and whether the board's sunken
// edge lies on all four sides exactly where the canvas has it around the
// cells (a board shown a pixel wider or taller than its canvas has a
// column or row of pixels twice, somewhere between the two).
async function screenBoard(page) {
  const shot = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async png => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const at = (x, y) => (x < 0 || y < 0 || x >= width || y >= height ? -1 : (data[(y * width + x) * 4] << 16 | data[(y * width + x) * 4 + 1] << 8 | data[(y * width + x) * 4 + 2]));
    const cell = Math.round(8 * telaPage.density());
    let top = -1;
    for (let i = 0; i < width * height && top < 0; ++i) if (at(i % width, Math.floor(i / width)) === 0xff0000) top = i;
    if (top < 0) return { cell, rows: Array(65).fill("?".repeat(30)), edge: false };
    const left = top % width - 15 * cell;
    const y0 = Math.floor(top / width) - 61 * cell;
    const board = new Set([0xff0000, 0, 0xc0c0c0]);
    const { width: canvasWidth, height: canvasHeight } = document.querySelector("#tela canvas");
    const border = Math.max(1, Math.round(2 * telaPage.density()));
    const [right, bottom] = [left - border + canvasWidth - border, y0 - border + canvasHeight - border];
    const [middleX, middleY] = [left + 15 * cell + (cell >> 1), y0 + 32 * cell + (cell >> 1)];
    // Where the edge is a single pixel deep, the browser may blend it with
    // the window beside it: the edge starts where the board's colours end.
    const edge = [[left - 1, middleY, left, middleY], [middleX, y0 - 1, middleX, y0],
                  [right, middleY, right - 1, middleY], [middleX, bottom, middleX, bottom - 1]]
      .every(([x, y, insideX, insideY]) => !board.has(at(x, y)) && board.has(at(insideX, insideY)));
    const rows = [];
    for (let row = 0; row < 65; ++row) {
      let line = "";
      for (let column = 0; column < 30; ++column) {
        const first = at(left + column * cell, y0 + row * cell);
        let solid = first >= 0;
        for (let y = 0; y < cell && solid; ++y)
          for (let x = 0; x < cell && solid; ++x) solid = at(left + column * cell + x, y0 + row * cell + y) === first;
        line += !solid ? "?" : first === 0xff0000 ? "R" : first === 0 ? "B" : first === 0xc0c0c0 ? "." : "?";
      }
      rows.push(line);
    }
    return { cell, rows, edge };
  }, shot);
}

// The board as the screen shows it once it is whole, its cells and its
// edge, as a player waits for it (the page may still be fitting the game to
// its window); the last one read if none is within `ms`.
async function wholeScreenBoard(page, ms = 5000) {
  let seen;
  const end = Date.now() + ms;
  do {
    seen = await screenBoard(page);
    if (!seen.rows.join("").includes("?") && seen.edge) return seen;
    await sleep(50);
  } while (Date.now() < end);
  return seen;
}

const cellsOf = (board, colour) =>
  board.flatMap((line, row) => [...line].flatMap((cell, column) => (cell === colour ? [[column, row]] : [])));

// The player's car: its top cell's column, the middle of the car.
function carColumn(board) {
  const red = cellsOf(board, "R");
  assert.equal(red.length, 7, `the car's seven cells:\n${board.join("\n")}`);
  return red[0][0];
}

const startCar = () => kStartCar.slice().sort((a, b) => a[1] - b[1] || a[0] - b[0]);

async function until(condition, what, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) assert.fail(`waited ${ms} ms for ${what}`);
    await sleep(20);
  }
}

// The game's window and board as laid out on the page, in its pixels.
function layoutOf(page) {
  return page.evaluate(() => {
    const box = element => {
      const rect = element.getBoundingClientRect();
      return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
    };
    return {
      form: box(document.querySelector("#tela .form")),
      canvas: box(document.querySelector("#tela canvas")),
      viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
      scroll: [scrollX, scrollY, document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      notice: document.getElementById("notice").textContent,
    };
  });
}

module.exports = {
  browsers, browserFor, closeBrowser, within,
  kStartCar, startCar, sleep, readBoard, screenBoard, wholeScreenBoard, cellsOf, carColumn, until, layoutOf,
};
