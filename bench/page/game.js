// tela's game at its last stage, written by hand as a careful web developer
// would, for the benchmark to measure tela against: the same visible work
// (obstacle cars coming as often as in the game, each beside the player's
// car, falling a row every 10 ms; the score rising by 10 a second), with the
// board in a typed array, a deadline-based tick, and the cells that changed
// drawn with fillRect once per animation frame.
"use strict";

const kColumns = 30;
const kRows = 65;
const kTickMs = 10;
const kEmpty = 0;
const kCar = 1;
const kObstacle = 2;
const kColours = ["#c0c0c0", "#ff0000", "#000000"];
const kSprite = [[-1, 1], [0, 1], [1, 1], [0, 0], [0, 2], [-1, 3], [1, 3]];
// The game's spawner: tried in order, one draw each, until one beats its
// threshold; the car comes 13 columns off the centre, as in the benchmark.
const kCascade = [[0.995, 1, 2], [0.99, -1, 2], [0.975, 1, 1], [0.96, -1, 1], [0.955, 1, 3], [0.95, -1, 3]];

const canvas = document.getElementById("board");
const score = document.getElementById("score");
const density = window.devicePixelRatio || 1;
const cell = Math.round(8 * density);
const edge = Math.max(1, Math.round(2 * density));
canvas.width = Math.round(263 * density);
canvas.height = Math.round(535 * density);
const context = canvas.getContext("2d", { alpha: false });

const board = new Uint8Array(kColumns * kRows);
const changed = new Uint8Array(kColumns * kRows);
const changes = [];
let frameAsked = false;

function write(column, row, value) {
  const index = row * kColumns + column;
  if (board[index] === value) return;
  board[index] = value;
  if (!changed[index]) {
    changed[index] = 1;
    changes.push(index);
  }
  if (!frameAsked) {
    frameAsked = true;
    requestAnimationFrame(draw);
  }
}

function draw() {
  frameAsked = false;
  for (const index of changes) {
    changed[index] = 0;
    context.fillStyle = kColours[board[index]];
    context.fillRect(edge + (index % kColumns) * cell, edge + Math.floor(index / kColumns) * cell, cell, cell);
  }
  changes.length = 0;
}

function writeCar(x, top, value) {
  for (const [dx, dy] of kSprite) write(x + dx, top + dy, value);
}

function tick() {
  // Every obstacle cell falls a row, the bottom row first.
  for (let row = kRows - 1; row >= 0; --row) {
    for (let column = kColumns - 1; column >= 0; --column) {
      if (board[row * kColumns + column] !== kObstacle) continue;
      write(column, row, kEmpty);
      if (row < kRows - 1) write(column, row + 1, kObstacle);
    }
  }
  for (const [threshold, side, divisor] of kCascade) {
    if (Math.random() > threshold) {
      const offset = 13 / divisor;
      const exact = kColumns / 2 + side * offset;
      const x = Math.abs(exact % 1) === 0.5 ? 2 * Math.round(exact / 2) : Math.round(exact);
      writeCar(x, 1, kObstacle);
      return;
    }
  }
}

// Each tick due a whole number of periods after the start, late ones merged.
function every(period, action) {
  let due = performance.now() + period;
  const wait = () => setTimeout(() => {
    const now = performance.now();
    if (now >= due) {
      due += period * (Math.floor((now - due) / period) + 1);
      action();
    }
    wait();
  }, Math.max(0, due - performance.now()));
  wait();
}

context.fillStyle = "#ffffff";
context.fillRect(0, 0, canvas.width, canvas.height);
context.fillStyle = "#a0a0a0";
context.fillRect(0, 0, canvas.width - edge, canvas.height - edge);
context.fillStyle = kColours[kEmpty];
context.fillRect(edge, edge, canvas.width - 2 * edge, canvas.height - 2 * edge);
writeCar(15, kRows - 4, kCar);
every(kTickMs, tick);
every(1000, () => { score.textContent = String(Number(score.textContent) + 10); });
