#!/usr/bin/env node
// The browser game's figures, in headless Chromium and Firefox: the layer's
// timer at each interval of the game's speed schedule (tela_bench_timers in
// a copy of the page), the time from navigation to the first painted board,
// and the CPU of the game's last stage against the same work written by
// hand. Usage: web.js SITE BENCH_SITE; prints table rows.
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const puppeteer = require(path.join(__dirname, "../tests/web/node_modules/puppeteer-core"));

const [site, benchSite] = process.argv.slice(2).map(folder => path.resolve(folder));
const browsers = [
  ["Chromium", { browser: "chrome", executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] }],
  ["Firefox", { browser: "firefox", executablePath: "/usr/bin/firefox-esr" }],
];
// A row of the benchmarks' table (bench/table.js lays it out).
const row = (figure, value, target, met) => console.log(`| ${figure} | ${value} | ${target} | ${met ? "met" : "MISSED"} |`);

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const kRounds = Number(process.env.TELA_BENCH_ROUNDS || 5);
const kMeasureMs = 8000;

// The CPU time a process and all its descendants have used, in hundredths
// of a second.
function cpuTicks(pid) {
  const children = new Map();
  const used = new Map();
  for (const entry of fs.readdirSync("/proc").filter(name => /^\d+$/.test(name))) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
    used.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const pending = [pid]; pending.length > 0;) {
    const process = pending.pop();
    total += used.get(process) || 0;
    pending.push(...(children.get(process) || []));
  }
  return total;
}

function serve(folder) {
  const server = spawn(process.execPath, [path.join(__dirname, "../scripts/serve-site.js"), folder, "0"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise(resolve => server.stdout.once("data", data => resolve({ address: data.toString().trim(), server })));
}

(async () => {
  const game = await serve(site);
  const bench = await serve(benchSite);
  try {
    for (const [name, options] of browsers) {
      const browser = await puppeteer.launch({ headless: true, ...options });
      try {
        // Navigation to the first board with the player's car on it, by the
        // page's clock, over five fresh loads.
        const firsts = [];
        for (let load = 0; load < 5; ++load) {
          const page = await browser.newPage();
          await page.evaluateOnNewDocument(() => {
            const look = () => {
              const canvas = document.querySelector("#tela canvas");
              const cell = Math.round(8 * devicePixelRatio);
              if (canvas && canvas.width > 0) {
                const [r, g] = canvas.getContext("2d").getImageData(15 * cell + 2, 61 * cell + 2, 1, 1).data;
                if (r === 255 && g === 0) { window.telaFirstBoard = performance.now(); return; }
              }
              setTimeout(look, 1);
            };
            look();
          });
          await page.goto(game.address);
          await page.waitForFunction(() => window.telaFirstBoard !== undefined, { timeout: 10000 });
          firsts.push(await page.evaluate(() => window.telaFirstBoard));
          await page.close();
        }
        firsts.sort((a, b) => a - b);
        const median = firsts[2];
        row(`${name}: navigation to first board, median`, `${median.toFixed(1)} ms`, "< 300 ms", median < 300);

        // The timers, printed by the program itself.
        const page = await browser.newPage();
        const lines = [];
        const done = new Promise(resolve => page.on("console", message => {
          if (message.text().startsWith("|")) lines.push(message.text());
          if (lines.length === 24) resolve();
        }));
        await page.goto(`${bench.address}tela_bench_timers.html`);
        await done;
        for (const line of lines) console.log(line.replace("| timer", `| ${name}: timer`));
        await page.close();

        // The CPU of the browser's processes at the game's 10 ms stage:
        // tela, the same visible work written by hand, and the floor (a page
        // with one 10 ms timer that does nothing), in rounds, each round in
        // another order, at density 1 and 2; tela's cost against the
        // hand-written page as the median of the rounds' ratios.
        const pages = [["tela", "tela_bench_game.html"], ["by hand", "handwritten/index.html"], ["floor", "floor.html"]];
        for (const density of [1, 2]) {
          const rounds = [];
          for (let round = 0; round < kRounds; ++round) {
            const cpu = {};
            for (let i = 0; i < pages.length; ++i) {
              const [what, file] = pages[(i + round) % pages.length];
              const measured = await browser.newPage();
              await measured.setViewport({ width: 500, height: 640, deviceScaleFactor: density });
              await measured.goto(bench.address + file);
              await sleep(2000);  // past the start
              const start = cpuTicks(browser.process().pid);
              await sleep(kMeasureMs);
              cpu[what] = (cpuTicks(browser.process().pid) - start) / (kMeasureMs / 1000);  // % of a core
              await measured.close();
            }
            rounds.push(cpu);
          }
          const median = values => values.slice().sort((a, b) => a - b)[values.length >> 1];
          const ratio = median(rounds.map(cpu => cpu.tela / cpu["by hand"]));
          row(`${name} at ${density * 100} %: CPU, tela / by hand`, `${ratio.toFixed(2)}x`, "<= 1.0x", ratio <= 1.0);
          // The ratio is the median of the rounds' own ratios, each round's
          // pages measured one after the other on the same load: not the
          // ratio of the medians below, which come from different rounds.
          console.log(`  (${name} at ${density * 100} %: the median of ${kRounds} rounds' ratios; the medians of the ` +
                      `rounds: tela ${median(rounds.map(cpu => cpu.tela)).toFixed(1)} %, ` +
                      `by hand ${median(rounds.map(cpu => cpu["by hand"])).toFixed(1)} %, ` +
                      `floor ${median(rounds.map(cpu => cpu.floor)).toFixed(1)} % of a core)`);
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    game.server.kill();
    bench.server.kill();
  }
})();
