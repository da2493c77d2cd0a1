// Painting: what changed on a board goes on its canvas once per frame of
// the screen, fills of one colour and parts of the program's picture; and
// text drawn for the program into pixels.
  Object.assign(telaPage, {
    // Puts parts of the canvas's picture, in the program's memory, on the
    // canvas. The picture is seen through one image, made anew only when the
    // program's memory or the picture moves.
    putParts(element, memory, picture, width, height, parts) {
      let image = element.image;
      if (!image || image.data.buffer !== memory.buffer || element.imageAt !== picture || image.width !== width ||
          image.height !== height) {
        image = element.image = new ImageData(new Uint8ClampedArray(memory.buffer, picture, width * height * 4), width, height);
        element.imageAt = picture;
      }
      for (let i = 0; i < parts.length; i += 4)
        element.context.putImageData(image, 0, 0, parts[i], parts[i + 1], parts[i + 2], parts[i + 3]);
    },

    // Fills rectangles in one colour (0xffRRGGBB), four numbers a
    // rectangle: left, top, right, bottom.
    fillParts(element, colour, rects) {
      const context = element.context;
      context.fillStyle = `#${(colour & 0xffffff).toString(16).padStart(6, "0")}`;
      for (let i = 0; i < rects.length; i += 4)
        context.fillRect(rects[i], rects[i + 1], rects[i + 2] - rects[i], rects[i + 3] - rects[i + 1]);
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

    // Draws `text` into a picture (RGBA bytes), its top left at (x, y), in
    // the face, size and weight given; returns the picture.
    drawText(text, rgba, width, height, x, y, family, pixels, bold, pen) {
      const canvas = (this.textCanvas ??= document.createElement("canvas"));
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      context.font = `${bold ? "bold " : ""}${pixels}px ${JSON.stringify(family)}, "Liberation Sans", Arial, sans-serif`;
      context.fillStyle = pen;
      context.textBaseline = "top";
      context.fillText(text, x, y);
      return context.getImageData(0, 0, width, height).data;
    },

  });
