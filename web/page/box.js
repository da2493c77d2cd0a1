// The box: the page's own <dialog>, modal, which the program waits for.
  Object.assign(telaPage, {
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

  });
