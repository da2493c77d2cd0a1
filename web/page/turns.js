// The program's turns: the page wakes the program where it waits for the
// page, or else gives its running loop a turn, at each key, change and
// deadline; the scheduler keeps the deadlines.
  const scheduler = makeScheduler({
    now: () => performance.now(),
    setInterval: (call, ms) => setInterval(call, ms),
    clearInterval: id => clearInterval(id),
    setTimeout: (call, ms) => setTimeout(call, ms),
    clearTimeout: id => clearTimeout(id),
    wake: () => telaPage.wake(),
  });

  Object.assign(telaPage, {
    // Wakes the program where it waits for the page, or else gives its
    // running loop a turn. A turn ends by asking for the next wake-up, or
    // for the loop's end.
    driven: null,
    wake() {
      const waiting = this.waiting;
      this.waiting = null;
      if (waiting) waiting();
      else if (this.driven && !this.stopped) program("_tela_web_turn")();
    },
    // The program's loop runs: its turns are the page's to give until it
    // ends, and `end` hands the end back to the program.
    drive(end) {
      this.driven = end;
      this.wake();
    },
    lastTurn() {
      const end = this.driven;
      this.driven = null;
      this.wakeAt(-1);
      end();
    },

    wakeAt(deadline) { scheduler.wakeAt(deadline); },
  });
