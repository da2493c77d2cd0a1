// The page's scheduler (web/page/scheduler.js) on a clock the test sets,
// with the browser's timers played by the test: a program whose timers'
// deadlines follow each other in a given way is woken at each of them, and
// the scheduler keeps a repeating timer (the beat) only for a steady pace
// of whole milliseconds, a timeout (the alarm) for anything else, and
// nothing once no deadline is asked for.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { makeScheduler } = require("../../web/page/scheduler.js");

// The browser's timers on a clock of the test's own, each firing `late` ms
// after its time, as a busy browser's do.
function fakeBrowser(late = 0) {
  let now = 0;
  let last = 0;
  const timers = new Map();
  return {
    now: () => now,
    setTimeout: (call, ms) => (timers.set(++last, { at: now + Math.max(ms, 0), call }), last),
    clearTimeout: id => timers.delete(id),
    setInterval: (call, ms) => (timers.set(++last, { at: now + ms, every: ms, call }), last),
    clearInterval: id => timers.delete(id),
    // Runs the clock to `to`, firing the timers due on the way, in order.
    runTo(to) {
      for (;;) {
        const [id, next] = [...timers].reduce((a, b) => (a && a[1].at <= b[1].at ? a : b), null) ?? [];
        if (!next || next.at + late > to) break;
        now = next.at + late;
        if (next.every) next.at += next.every;
        else timers.delete(id);
        next.call();
      }
      now = to;
    },
    // The timers running now: the beat's period, and whether an alarm waits.
    running: () => ({
      beat: [...timers.values()].find(timer => timer.every)?.every ?? null,
      alarm: [...timers.values()].some(timer => !timer.every),
    }),
  };
}

// A program whose timers are due at `deadlines`, in order, run to `until`
// ms: at each wake-up it takes what is due and asks for the next deadline,
// as the program's loop does. Returns how late each deadline was met, how
// many wake-ups found nothing due, and the timers running at the end.
function play(deadlines, { late = 0, until = deadlines.at(-1) + 50 } = {}) {
  const browser = fakeBrowser(late);
  let next = 0;
  const lateness = [];
  let idle = 0;
  const scheduler = makeScheduler({
    ...browser,
    wake() {
      if (next < deadlines.length && browser.now() >= deadlines[next]) {
        while (next < deadlines.length && browser.now() >= deadlines[next]) lateness.push(browser.now() - deadlines[next++]);
      } else {
        ++idle;
      }
      scheduler.wakeAt(next < deadlines.length ? deadlines[next] : -1);
    },
  });
  scheduler.wakeAt(deadlines[0]);
  browser.runTo(until);
  return { lateness, idle, running: browser.running() };
}

const every = (period, count, from = period) => Array.from({ length: count }, (_, i) => from + i * period);

const cases = [
  { name: "a steady 10 ms pace beats at 10 ms, every deadline on time",
    deadlines: every(10, 40), idle: 0 },
  { name: "the first stage's 150 ms, then 100 ms: a beat of each in turn",
    deadlines: [...every(150, 8), ...every(100, 8, 1300)], idle: 0 },
  { name: "a deadline off the beat (the score's second) gets a timeout and the beat goes on",
    deadlines: [...every(10, 10), 105, ...every(10, 10, 110)], maxIdle: 2 },
  { name: "3 ms is too short a pace for a beat: timeouts only",
    deadlines: every(3, 30), idle: 0 },
  { name: "a pace of a fraction of a millisecond keeps timeouts",
    deadlines: every(16.5, 20), idle: 0, lateBy: 1 },
  // The beat begins at a wake-up that was itself late, and is kept while it
  // is no more than 2 ms behind the deadlines: never later than that, and
  // never drifting.
  { name: "a browser late by 2 ms: each deadline met at most 4 ms late, and no later as time goes on",
    deadlines: every(10, 40), late: 2, lateBy: 4, maxIdle: 1, steady: true },
];

for (const { name, deadlines, late = 0, lateBy = 0, idle, maxIdle, steady } of cases) {
  test(name, { timeout: 10000 }, () => {
    const seen = play(deadlines, { late });
    assert.equal(seen.lateness.length, deadlines.length, "every deadline met");
    assert.ok(seen.lateness.every(ms => ms >= 0 && ms <= lateBy), `late by ${seen.lateness}`);
    if (idle !== undefined) assert.equal(seen.idle, idle, "no wake-up for nothing");
    if (maxIdle !== undefined) assert.ok(seen.idle <= maxIdle, `${seen.idle} wake-ups for nothing`);
    assert.deepEqual(seen.running, { beat: null, alarm: false }, "nothing left running once no deadline is asked for");
    if (steady) assert.equal(new Set(seen.lateness.slice(-20)).size, 1, `the same lateness at the end: ${seen.lateness}`);
  });
}

test("while the deadlines keep a steady pace, only the beat runs", { timeout: 10000 }, () => {
  for (const [period, beat] of [[10, 10], [150, 150], [3, null]]) {
    const browser = fakeBrowser();
    let due = period;
    const scheduler = makeScheduler({
      ...browser,
      wake() {
        if (browser.now() >= due) due += period;
        scheduler.wakeAt(due);
      },
    });
    scheduler.wakeAt(due);
    browser.runTo(period * 20 + 1);
    assert.deepEqual(browser.running(), { beat, alarm: beat === null }, `at ${period} ms`);
  }
});
