// Start-up: errors said on the page, keys and taps passed on, the page's
// visibility, colours and density watched, the program loaded, and the
// game kept for visits without the network.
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

  // The system's colours change (light to dark): the board's edge and the
  // window's face follow.
  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", () => {
    telaPage.colours.clear();
    program("_tela_web_theme_changed")();
    telaPage.wake();
  });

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
