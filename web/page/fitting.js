// Fitting: the game's area and its canvases on the screen's own pixels,
// and the game scaled to the room the window leaves.
  Object.assign(telaPage, {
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

  });
