// The page's elements: the game's area and the lines about it, the windows,
// labels and boards the program makes, known by number, the keys it takes,
// and the system's colours as the page shows them.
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

    // The game's end says so right below the game, and offers the next
    // game: a new page, as a new run on the desktop.
    ended() {
      this.wakeAt(-1);
      this.over = true;
      below.classList.add("over");
      touch.classList.add("over");
    },
  };
