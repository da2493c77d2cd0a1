// The scheduler: the program's wake-up for its timers, at a deadline on the
// page's clock (performance.now()), or none where it is negative. A timeout
// waits whole milliseconds from the moment it is set, and fires a little
// late: a chain of them, each set just after the last fired, lands later
// every period and comes back a millisecond at a time, so most periods come
// out long. The browser's repeating timer keeps its own beat. So where the
// deadlines come one period after another, one repeating timer (the beat)
// beats at that period; a deadline off its beat (the score's second between
// two ticks, the first after a new pace) gets a timeout of its own (the
// alarm). The clock and the browser's timers are given, so that a test can
// set them; `wake` is called at each wake-up.
function makeScheduler({ now, setInterval, clearInterval, setTimeout, clearTimeout, wake }) {
  // A beat is kept only as close as this to the deadlines it wakes the
  // program for, and only for periods as long as this: a browser may
  // stretch a shorter repeating timer.
  const kBeatSlackMs = 2;
  const kShortestBeatMs = 4;
  const kLongestTimeoutMs = 2147483647;

  let due = -1;
  let gap = 0;
  let beat = null;
  let alarm = { id: 0, at: -1 };

  // When the beat fires next, at the earliest.
  const beatAfter = at => beat.start + beat.period * Math.max(beat.fired + 1, Math.ceil((at - beat.start) / beat.period));
  const startBeat = period => {
    const started = { start: now(), period, fired: 0, id: 0 };
    started.id = setInterval(() => { ++started.fired; wake(); }, period);
    beat = started;
  };
  const stopBeat = () => {
    if (beat) clearInterval(beat.id);
    beat = null;
  };
  const setAlarm = at => {
    if (at === alarm.at) return;
    clearTimeout(alarm.id);
    // Rounded up, so as never to wake before the deadline; a wait longer
    // than a timeout can hold wakes the program to wait again.
    const delay = Math.min(Math.ceil(at - now()), kLongestTimeoutMs);
    alarm = { at, id: at < 0 ? 0 : setTimeout(() => { alarm = { id: 0, at: -1 }; wake(); }, delay) };
  };

  return {
    wakeAt(deadline) {
      const at = now();
      if (deadline < 0) {
        stopBeat();
        setAlarm(-1);
        due = -1;
        return;
      }
      if (deadline !== due) {
        // The deadline after the one just reached: the period between them.
        const period = due >= 0 && at >= due ? Math.round((deadline - due) * 1000) / 1000 : 0;
        due = deadline;
        // Two periods alike begin a beat, or a new one where the pace has
        // changed or the beat has fallen behind.
        const steady = period >= kShortestBeatMs && Number.isInteger(period) && period === gap;
        if (period > 0) gap = period;
        if (steady && (!beat || beat.period !== period || beatAfter(at) > deadline + kBeatSlackMs)) {
          stopBeat();
          startBeat(period);
        }
      }
      if (beat && beatAfter(at) < deadline) stopBeat();  // off the deadlines' pace
      const beaten = beat && beatAfter(at) <= deadline + kBeatSlackMs;
      setAlarm(beaten ? -1 : deadline);
    },
  };
}

if (typeof module === "object") module.exports = { makeScheduler };
