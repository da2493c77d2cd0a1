// The page's side of the game: the elements the program makes, known by
// number; keys, taps and changes of density and size passed on to it; the
// game held still while the page is hidden; the box; the end. Anything that
// keeps the game from starting, or stops it, is said in plain words.
"use strict";

(() => {
  const script = document.currentScript;
  const stage = document.getElementById("stage");
  const game = document.getElementById("game");
  const loading = document.getElementById("loading");
  const area = document.getElementById("tela");
  const below = document.getElementById("below");
  const notice = document.getElementById("notice");
  const box = document.getElementById("box");
  const touch = document.getElementById("touch");
  const coarse = matchMedia("(pointer: coarse)");

  // A beat is kept only as close as this to the deadlines it wakes the
  // program for, and only for periods as long as this: a browser may stretch
  // a shorter repeating timer.
  const kBeatSlackMs = 2;
  const kShortestBeatMs = 4;
  const kLongestTimeoutMs = 2147483647;
  // Rectangles are filled colour by colour where they have no more colours
  // than this.
  const kFewColours = 8;

  // The program's functions, once it runs.
  const program = name => (telaPage.started && typeof Module[name] === "function" ? Module[name] : () => {});

  const telaPage = {
    area,
    elements: [null],
    waiting: null,
    started: false,
    stopped: false,
    over: false,
    zoom: 1,

    say(text) { notice.textContent = text; },

    // The game stops for good: one plain line in its place says why.
    stop(why) {
      if (this.stopped || this.over) return;
      this.stopped = true;
      this.wakeAt(-1);
      game.hidden = true;
      touch.classList.remove("shown");
      if (box.open) box.close();
      this.say(this.started
        ? `tela stopped: ${why}. Reload the page to start again.`
        : `tela cannot start: ${why}. Reload the page to try again.`);
    },

    keep(element) { this.elements.push(element); return this.elements.length - 1; },
    get(number) { return this.elements[number]; },
    // Once the game is over its last board stays on the page, as the
    // desktop's window stays until it is closed, and goes when the program
    // makes a window again.
    remains: [],
    forget(number) {
      const element = this.elements[number];
      if (element && this.over) this.remains.push(element);
      else if (element) element.remove();
      this.elements[number] = null;
      this.grids = this.grids.filter(grid => grid.canvas.isConnected && grid.element !== element);
    },
    begin() {
      if (!this.over) return;
      for (const element of this.remains) element.remove();
      this.remains = [];
      this.over = false;
      below.classList.remove("over");
      touch.classList.remove("over");
    },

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

    // The program's wake-up for its timers, at `deadline` on the page's
    // clock (performance.now()), or none where it is negative. A timeout
    // waits whole milliseconds from the moment it is set, and fires a
    // little late: a chain of them, each set just after the last fired,
    // lands later every period and comes back a millisecond at a time, so
    // most periods come out long. The browser's repeating timer keeps its
    // own beat. So where the deadlines come one period after another, one
    // repeating timer beats at that period; a deadline off its beat (the
    // score's second between two ticks, the first after a new pace) gets a
    // timeout of its own.
    due: -1,
    gap: 0,
    beat: null,
    alarm: { id: 0, at: -1 },
    wakeAt(deadline) {
      const now = performance.now();
      if (deadline < 0) {
        this.stopBeat();
        this.setAlarm(-1);
        this.due = -1;
        return;
      }
      if (deadline !== this.due) {
        // The deadline after the one just reached: the period between them.
        const gap = this.due >= 0 && now >= this.due ? Math.round((deadline - this.due) * 1000) / 1000 : 0;
        this.due = deadline;
        // Two periods alike begin a beat, or a new one where the pace has
        // changed or the beat has fallen behind.
        const steady = gap >= kShortestBeatMs && Number.isInteger(gap) && gap === this.gap;
        if (gap > 0) this.gap = gap;
        if (steady && (!this.beat || this.beat.period !== gap || this.beatAfter(now) > deadline + kBeatSlackMs)) {
          this.stopBeat();
          this.startBeat(gap);
        }
      }
      if (this.beat && this.beatAfter(now) < deadline) this.stopBeat();  // off the deadlines' pace
      const beaten = this.beat && this.beatAfter(now) <= deadline + kBeatSlackMs;
      this.setAlarm(beaten ? -1 : deadline);
    },
    // When the beat fires next, at the earliest.
    beatAfter(now) {
      const beat = this.beat;
      return beat.start + beat.period * Math.max(beat.fired + 1, Math.ceil((now - beat.start) / beat.period));
    },
    startBeat(period) {
      const beat = { start: performance.now(), period, fired: 0, id: 0 };
      beat.id = setInterval(() => { ++beat.fired; this.wake(); }, period);
      this.beat = beat;
    },
    stopBeat() {
      if (this.beat) clearInterval(this.beat.id);
      this.beat = null;
    },
    setAlarm(at) {
      if (at === this.alarm.at) return;
      clearTimeout(this.alarm.id);
      // Rounded up, so as never to wake before the deadline; a wait longer
      // than a timeout can hold wakes the program to wait again.
      const delay = Math.min(Math.ceil(at - performance.now()), kLongestTimeoutMs);
      this.alarm = { at, id: at < 0 ? 0 : setTimeout(() => { this.alarm = { id: 0, at: -1 }; this.wake(); }, delay) };
    },

    form() {
      const form = document.createElement("div");
      form.className = "form";
      form.hidden = true;
      area.append(form);
      // A click anywhere on the game gives the board the keyboard back.
      form.addEventListener("mousedown", event => {
        event.preventDefault();
        form.querySelector("canvas")?.focus();
      });
      return form;
    },

    showForm(form) {
      loading.hidden = true;
      form.hidden = false;
      form.querySelector("canvas")?.focus();
      this.fit();
      this.snap();
    },

    setSize(form, width, height) {
      form.style.width = `${width}px`;
      form.style.height = `${height}px`;
      if (!form.hidden) this.fit();
    },

    // The layout's face where the machine has it; else the face with the
    // desktop's common widths, else the browser's sans-serif. One canvas
    // measures every font.
    measure: null,
    setFont(element, family, pixels, bold) {
      const style = element.style;
      style.fontFamily = `${JSON.stringify(family)}, "Liberation Sans", Arial, sans-serif`;
      style.fontSize = `${pixels}px`;
      style.fontWeight = bold ? "bold" : "normal";
      // The desktop's text is hinted: each digit advances a whole pixel. The
      // browser places glyphs at fractions of one, and the score's six digits
      // would come a pixel or two wider, against the board; its digits keep
      // the desktop's whole-pixel advance.
      const measure = (this.measure ??= document.createElement("canvas").getContext("2d"));
      measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const advance = measure.measureText("0").width;
      style.letterSpacing = `${(Math.round(advance) - advance).toFixed(3)}px`;
    },

    // The boards, each a canvas and the program's number for it.
    grids: [],
    grid(form, number) {
      const element = document.createElement("div");
      element.className = "grid";
      const canvas = document.createElement("canvas");
      canvas.tabIndex = 0;
      canvas.setAttribute("aria-label", "the board: A and D steer");
      element.append(canvas);
      element.canvas = canvas;
      // Every pixel of the canvas is painted: the browser need not blend it
      // with what lies behind.
      element.context = canvas.getContext("2d", { alpha: false });
      form.append(element);
      this.grids.push({ element, canvas, number });
      return element;
    },

    // Puts parts of the client area's picture, in the program's memory, on
    // the canvas inside its edge. The picture is seen through one image,
    // made anew only when the program's memory or the picture moves.
    putParts(element, memory, picture, width, height, edge, parts) {
      let image = element.image;
      if (!image || image.data.buffer !== memory.buffer || element.imageAt !== picture || image.width !== width ||
          image.height !== height) {
        image = element.image = new ImageData(new Uint8ClampedArray(memory.buffer, picture, width * height * 4), width, height);
        element.imageAt = picture;
      }
      for (let i = 0; i < parts.length; i += 4)
        element.context.putImageData(image, edge, edge, parts[i], parts[i + 1], parts[i + 2], parts[i + 3]);
    },

    // Fills rectangles of one colour each, five numbers a rectangle (left,
    // top, width, height, 0xffRRGGBB), inside the canvas's edge: colour by
    // colour, each set once, where there are few (a board has three).
    colourPasses: [],
    fillParts(element, edge, fills) {
      const context = element.context;
      const colours = this.colourPasses;
      colours.length = 0;
      for (let i = 4; i < fills.length && colours.length <= kFewColours; i += 5) {
        if (!colours.includes(fills[i])) colours.push(fills[i]);
      }
      // The fills of one colour, or of all (null) in the order they came.
      const fillOf = colour => {
        let set = null;
        for (let i = 0; i < fills.length; i += 5) {
          if (colour !== null && fills[i + 4] !== colour) continue;
          if (fills[i + 4] !== set) {
            set = fills[i + 4];
            context.fillStyle = `#${(set & 0xffffff).toString(16).padStart(6, "0")}`;
          }
          context.fillRect(edge + fills[i], edge + fills[i + 1], fills[i + 2], fills[i + 3]);
        }
      };
      if (colours.length > kFewColours) fillOf(null);
      else for (const colour of colours) fillOf(colour);
    },

    // The program paints what changed once before each of the browser's
    // frames, however many ticks came since the last, without a turn of
    // its loop; the loop is woken only if the painting left it work.
    frameAsked: false,
    askForFrame() {
      if (this.frameAsked) return;
      this.frameAsked = true;
      requestAnimationFrame(() => {
        this.frameAsked = false;
        if (program("_tela_web_frame")()) this.wake();
      });
    },

    // The canvas holds `width` x `height` of the screen's pixels, at
    // `density` of them to one of the page's pixels in the game's area. The
    // browser keeps lengths to fractions of its own pixel (a 64th, a 60th),
    // so a canvas `width / density` wide is a hair larger or smaller than
    // its pixels, and shows one of them twice or not at all: the canvas is
    // laid out as large as its pixels and scaled down by the screen's
    // density, which the browser reckons exactly, inside a box of the size
    // it takes. Where the game is scaled down to fit, the canvas is not:
    // a box of 658 pixels at a zoom of 0.95 is 626.8 of them, which the
    // browser rounds to whole pixels before scaling, and the board comes
    // out a pixel wider than its cells.
    sizeCanvas(canvas, width, height, density) {
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
      canvas.style.zoom = this.zoom === 1 ? "" : 1 / this.zoom;
      canvas.scale = this.zoom / density;
      canvas.parentElement.style.width = `${width / density}px`;
      canvas.parentElement.style.height = `${height / density}px`;
      canvas.width = width;
      canvas.height = height;
      this.place(canvas, 0, 0);
      this.snap();
    },
    place(canvas, x, y) {
      canvas.shift = { x, y };
      canvas.style.transform = `translate(${x}px, ${y}px) scale(${canvas.scale})`;
    },
    // The client area in `colour`, inside a sunken edge `edge` pixels deep,
    // as the desktop's: an outer line of shadow and highlight, an inner one
    // of dark shadow and light, each half the depth.
    fillCanvas(canvas, colour, edge) {
      const context = canvas.parentElement.context;
      context.fillStyle = colour;
      context.fillRect(0, 0, canvas.width, canvas.height);
      let [x, y, width, height] = [0, 0, canvas.width, canvas.height];
      for (const [depth, topLeft, bottomRight] of [[edge >> 1, "#a0a0a0", "#ffffff"], [edge - (edge >> 1), "#696969", "#e3e3e3"]]) {
        context.fillStyle = bottomRight;
        context.fillRect(x, y + height - depth, width, depth);
        context.fillRect(x + width - depth, y, depth, height);
        context.fillStyle = topLeft;
        context.fillRect(x, y, width, depth);
        context.fillRect(x, y, depth, height);
        [x, y, width, height] = [x + depth, y + depth, width - 2 * depth, height - 2 * depth];
      }
    },
    // Every canvas's corner on a pixel of the screen's, not between two:
    // the page centres the game wherever the middle falls, and a canvas
    // that starts at a fraction of a pixel shows its first row and column
    // blended with what lies beside it. The game's window is moved onto a
    // pixel first, as it is laid out: a browser may round a canvas's box
    // to a pixel before it scales it, and a box that lay between two would
    // come out a pixel wider. Then each canvas is moved the rest of the way.
    snap() {
      const off = value => value * devicePixelRatio - Math.round(value * devicePixelRatio);
      // Until a window shows there is nothing to place: its canvases are
      // placed as it shows.
      const form = area.querySelector(".form:not([hidden])");
      if (!form) return;
      // The area's move, in the screen's pixels and in its own, which its
      // zoom scales.
      const scale = devicePixelRatio * this.zoom;
      const shown = form.getBoundingClientRect();
      const move = (at, moved) => {
        const unmoved = at * devicePixelRatio - (parseFloat(moved) || 0) * scale;
        return `${(Math.round(unmoved) - unmoved) / scale}px`;
      };
      area.style.left = move(shown.left, area.style.left);
      area.style.top = move(shown.top, area.style.top);
      for (const { canvas } of this.grids) {
        if (!canvas.shift) continue;
        const rect = canvas.getBoundingClientRect();
        const [x, y] = [off(rect.left), off(rect.top)];
        if (Math.abs(x) > 0.001 || Math.abs(y) > 0.001)
          this.place(canvas, canvas.shift.x - x / devicePixelRatio, canvas.shift.y - y / devicePixelRatio);
      }
    },
    // The screen's pixels to one of the page's in the game's area: the
    // screen's density, less where the game is scaled down to fit.
    density() { return (window.devicePixelRatio || 1) * this.zoom; },

    // Where the window (the browser's, a phone's) is smaller than the game,
    // the game takes a smaller density and fits whole, its cells still
    // whole pixels; never more than its own size, but on a touch screen,
    // where the game takes all the room it has. Its cells being whole
    // pixels, the game is a little larger at some densities than at others
    // (65 rows of 14 pixels where 13.5 would do): where a zoom makes it too
    // large, the smaller one that fits it is taken, however little smaller,
    // but in the same room a larger one is not taken back because the
    // smaller one made the game smaller, or the game would never settle
    // between the two; nor is one larger by less than a thousandth.
    fitted: null,
    fit() {
      const form = area.querySelector(".form:not([hidden])");
      if (!form) return;
      const width = parseFloat(form.style.width);
      const height = parseFloat(form.style.height);
      if (!width || !height) return;
      const room = stage.getBoundingClientRect();
      // #tela's padding above, and the line below unless it lies beside.
      const margin = 8 + (getComputedStyle(below).position === "fixed" ? 0 : below.offsetHeight);
      const largest = coarse.matches ? Infinity : 1;
      const zoom = Math.max(0.25, Math.min(largest, room.width / width, (room.height - margin) / height));
      const sameRoom = this.fitted?.width === room.width && this.fitted?.height === room.height;
      if (zoom === this.zoom || (zoom > this.zoom && (sameRoom || zoom - this.zoom < 0.001))) return;
      this.fitted = { width: room.width, height: room.height };
      this.zoom = zoom;
      area.style.zoom = zoom === 1 ? "" : zoom;
      program("_tela_web_density_changed")();
      this.wake();
    },

    // A character typed for the board, one UTF-16 unit at a time.
    type(grid, text) {
      for (let i = 0; i < text.length; ++i) program("_tela_web_typed")(grid, text.charCodeAt(i));
      this.wake();
    },

    // The board that keys go to: the one typed on, or else the shown game's.
    keyboardGrid(target) {
      const own = this.grids.find(grid => grid.canvas === target);
      if (own) return own.number;
      const shown = this.grids.filter(grid => !grid.element.closest(".form").hidden);
      return shown.length > 0 ? shown[shown.length - 1].number : null;
    },

    // 0xRRGGBB of a CSS colour as the page shows it now. Each is worked out
    // once (the board asks at every repaint), and again when the system
    // changes between light and dark.
    colours: new Map(),
    rgb(css) {
      let value = this.colours.get(css);
      if (value === undefined) {
        const probe = document.createElement("i");
        probe.style.color = css;
        document.body.append(probe);
        const [r, g, b] = getComputedStyle(probe).color.match(/\d+/g).map(Number);
        probe.remove();
        value = r << 16 | g << 8 | b;
        this.colours.set(css, value);
      }
      return value;
    },

    // A cell holding `text`, drawn on its background in the board's font.
    textCell(canvas, text, width, height, background, pen) {
      const cell = document.createElement("canvas");
      cell.width = width;
      cell.height = height;
      const context = cell.getContext("2d");
      context.fillStyle = background;
      context.fillRect(0, 0, width, height);
      context.font = getComputedStyle(canvas).font;
      context.fillStyle = pen;
      context.textBaseline = "top";
      context.fillText(text, 2, 2);
      return context.getImageData(0, 0, width, height).data;
    },

    messageBox(text, caption, errorSign) {
      document.getElementById("box-caption").textContent = caption;
      const line = document.getElementById("box-text");
      line.textContent = text;
      line.className = errorSign ? "error" : "";
      // The program waits for the player alone until the box is closed.
      this.wakeAt(-1);
      return new Promise(resolve => {
        box.addEventListener("close", () => {
          area.querySelector(".form:not([hidden]) canvas")?.focus();
          resolve();
        }, { once: true });
        box.showModal();
        box.querySelector("button").focus();
      });
    },

    // The game's end says so right below the game, and offers the next
    // game: a new page, as a new run on the desktop.
    ended() {
      this.wakeAt(-1);
      this.over = true;
      below.classList.add("over");
      touch.classList.add("over");
    },
  };
  window.telaPage = telaPage;

  // What stops the program says so on the page: an error in its script or
  // a trap in it, however it reaches the page.
  const why = error => {
    const message = String(error?.message ?? error ?? "").split("\n")[0].trim();
    return message ? `an error in the game (${message})` : "an error in the game";
  };
  addEventListener("error", event => telaPage.stop(why(event.error ?? event.message)));
  addEventListener("unhandledrejection", event => telaPage.stop(why(event.reason)));

  // Characters typed anywhere on the page go to the board, as on the
  // desktop, where the board is the window's only control: without Ctrl,
  // Alt or Meta, each UTF-16 unit on its own, held keys repeating. Keys that
  // type nothing pass by; the box, while open, has the keyboard.
  const named = { Enter: "\r", Backspace: "\b", Escape: "\x1b" };
  document.addEventListener("keydown", event => {
    if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
    if (box.open || telaPage.over || telaPage.stopped) return;
    const typed = [...event.key].length === 1 ? event.key : named[event.key];
    const grid = telaPage.keyboardGrid(event.target);
    if (typed === undefined || grid === null) return;
    event.preventDefault();
    telaPage.type(grid, typed);
  });

  // On a touch screen, A and D as buttons beside the game, large enough for
  // a thumb: a press types the letter as its key does, a held press repeats
  // as a held key does. A press ends as the finger lifts or leaves the
  // button, as the browser cancels it (for a scroll, or a gesture of the
  // system's), and as the page is hidden, as a held key's repeat ends when
  // its window loses the keyboard: a finger still down meanwhile steers no
  // more, and the player presses again.
  const kFirstRepeatMs = 400;
  const kRepeatMs = 50;
  const releases = [];
  for (const button of touch.querySelectorAll("button")) {
    let repeat = 0;
    const release = () => { clearTimeout(repeat); repeat = 0; };
    releases.push(release);
    button.addEventListener("pointerdown", event => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      release();
      const press = delay => {
        const grid = telaPage.keyboardGrid(null);
        if (grid !== null && !box.open && !telaPage.over && !telaPage.stopped) telaPage.type(grid, button.dataset.key);
        repeat = setTimeout(() => press(kRepeatMs), delay);
      };
      press(kFirstRepeatMs);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) button.addEventListener(type, release);
    button.addEventListener("contextmenu", event => event.preventDefault());
  }
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) for (const release of releases) release();
  });
  const showTouch = () => touch.classList.toggle("shown", coarse.matches && !telaPage.stopped);
  coarse.addEventListener("change", () => {
    showTouch();
    telaPage.fit();
  });
  document.getElementById("again").addEventListener("click", () => location.reload());
  // Whatever changes the room the game has (the window, the buttons, the
  // notice), the game fits it anew.
  if (typeof ResizeObserver === "function") {
    new ResizeObserver(() => {
      telaPage.fit();
      telaPage.snap();
    }).observe(stage);
  }

  // While the page is hidden the game holds still: neither timer ticks, and
  // each keeps the time it had left. A page opened behind another is hidden
  // from its start: the program asks as it makes its window, and hears of
  // each change after.
  document.addEventListener("visibilitychange", () => {
    program("_tela_web_visible")(document.hidden ? 0 : 1);
    telaPage.wake();
  });

  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", () => telaPage.colours.clear());

  // The screen's density changes with the browser's zoom or another screen:
  // the page hears of it as a change of its resolution, or of its size. A
  // change of size may also change how the game fits.
  (function watchDensity() {
    let density = window.devicePixelRatio;
    const check = () => {
      if (window.devicePixelRatio === density) return;
      density = window.devicePixelRatio;
      program("_tela_web_density_changed")();
      telaPage.wake();
    };
    addEventListener("resize", check);
    const watchResolution = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener("change", () => { check(); watchResolution(); }, { once: true });
    watchResolution();
  })();

  // A file that could not be loaded is named, with what the browser said
  // of it where it said anything.
  const cannotLoad = "a file of the game could not be loaded";
  const notLoaded = (file, said) => {
    const name = file.split(/[?#]/)[0].split("/").pop();
    return said ? `${cannotLoad}: ${name} (${String(said).split("\n")[0].trim()})` : `${cannotLoad}: ${name}`;
  };
  window.Module = {
    thisProgram: "tela",
    print: text => console.log(text),
    printErr: text => console.error(text),
    onRuntimeInitialized: () => { telaPage.started = true; },
    onAbort: what => telaPage.stop(telaPage.started ? why(what) : cannotLoad),
  };

  // The program as it arrives, with the page saying how much of it has: on
  // a slow connection that takes seconds. Its whole size is known where the
  // host says it and sends it as it is (a compressed one is counted as it
  // comes out, larger).
  const counted = response => {
    if (!response.body || typeof TransformStream !== "function") return response;
    const size = response.headers.has("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length")) || 0;
    const kb = bytes => `${Math.round(bytes / 1000)} KB`;
    let arrived = 0;
    const counter = new TransformStream({
      transform(chunk, stream) {
        arrived += chunk.byteLength;
        loading.textContent = size ? `Loading tela: ${kb(arrived)} of ${kb(size)}` : `Loading tela: ${kb(arrived)}`;
        stream.enqueue(chunk);
      },
    });
    const { status, statusText, headers } = response;
    return new Response(response.body.pipeThrough(counter), { status, statusText, headers });
  };

  // What the game needs of the browser, looked for before it starts.
  const missing = [
    ["WebAssembly", typeof WebAssembly === "object"],
    ["dialog boxes", typeof HTMLDialogElement === "function" && "showModal" in HTMLDialogElement.prototype],
    ["drawing on a canvas", !!document.createElement("canvas").getContext?.("2d")],
    ["Promises", typeof Promise === "function"],
  ].filter(([, there]) => !there).map(([what]) => what);
  if (missing.length > 0) {
    telaPage.stop(`this browser does without ${missing.join(" and ")}`);
  } else {
    showTouch();
    // The program's WebAssembly is asked for beside its script, not once
    // the script has run: one wait for the host fewer before the game
    // starts. A host that does not say it is WebAssembly still serves it.
    // What the browser or the host said is kept for the program's script,
    // which comes after.
    const file = script.dataset.wasm;
    const wasm = fetch(file, { credentials: "same-origin" }).then(
      response => (response.ok ? { response: counted(response) } :
        { said: `the host answered ${response.status} ${response.statusText}`.trim() }),
      said => ({ said }));
    Module.instantiateWasm = (imports, started) => {
      wasm.then(({ response, said }) => {
        if (!response) throw said;
        return WebAssembly.instantiateStreaming(response.clone(), imports)
          .catch(() => response.arrayBuffer().then(bytes => WebAssembly.instantiate(bytes, imports)));
      }).then(({ instance, module }) => started(instance, module), said => telaPage.stop(notLoaded(file, said)));
      return {};
    };
    const loader = document.createElement("script");
    loader.src = script.dataset.program;
    loader.onerror = () => telaPage.stop(notLoaded(script.dataset.program));
    document.body.append(loader);
  }

  // The service worker keeps the game for visits without the network; each
  // visit looks for a newer build, which plays from the next visit on.
  // Where the page may keep nothing (a frame sandboxed from its own site,
  // storage refused, a browser without service workers) the game plays all
  // the same, only not without the network; a browser may say so by
  // throwing as the page asks for its service workers.
  try {
    const workers = location.protocol === "file:" ? undefined : navigator.serviceWorker;
    workers?.register("service-worker.js", { updateViaCache: "none" })
      .then(registration => registration.update()).catch(() => {});
  } catch {
    // Nothing kept: the game plays from the host at each visit.
  }
})();
