#!/usr/bin/env node
// Lays out the benchmarks' figures as one table, as they come: a section's
// title ("# ...") is followed by a header row, every row has the same
// column widths, and a figure without a target says "—" for its target and
// its result. At the end, one line: how many targets were met and missed,
// and where the whole table was written. Usage: table.js FILE < rows, each
// row "| figure | value | target | met, MISSED or nothing |"; other lines
// pass as they are.
"use strict";

const fs = require("node:fs");
const readline = require("node:readline");

const [file] = process.argv.slice(2);
const widths = [52, 16, 24, 6];
const out = [];
const say = line => {
  out.push(line);
  console.log(line);
};
const line = cells => `| ${cells.map((cell, i) => (i === 1 ? cell.padStart(widths[i]) : cell.padEnd(widths[i]))).join(" | ")} |`;

let met = 0;
let missed = 0;
let untargeted = 0;
readline.createInterface({ input: process.stdin }).on("line", text => {
  const cells = text.startsWith("|") ? text.split("|").slice(1, -1).map(cell => cell.trim()) : [];
  if (cells.length !== 4) {
    say(text);
    if (text.startsWith("# ")) {
      say(line(["figure", "value", "target", "result"]));
      say(`|${widths.map(width => "-".repeat(width + 2)).join("|")}|`);
    }
    return;
  }
  const [figure, value, target, verdict] = cells;
  if (!target) ++untargeted;
  else if (verdict === "met") ++met;
  else ++missed;
  say(line([figure, value, target || "—", target ? verdict : "—"]));
}).on("close", () => {
  fs.writeFileSync(file, `${out.join("\n")}\n`);
  console.log(`\n${met} targets met, ${missed} missed, ${untargeted} figures without a target; the whole table: ${file}`);
});
