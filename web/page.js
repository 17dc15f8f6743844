// The page around the game: the canvas and its scale, the wait for input,
// tones, the score file in local storage with its download and load, and
// the offer to play again. The program reaches all of it as Module.twPage.
"use strict";

var Module;

(function () {
  const ScoreFile = "QUORAX.SCR";
  const ScoreFileSize = 240;
  const StoragePrefix = "tumblewicket/";
  const Width = 640, Height = 400;
  const Peak = 0.2;      // as loud as the terminal's tones
  const RampS = 0.001;   // tones start and stop over 1 ms, never with a click

  const canvas = document.getElementById("canvas");
  const screen = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const status = document.getElementById("status");
  const testing = location.hash === "#test";

  let image = null;           // image data over the program's memory
  let wakeUp = null;          // resumes the program's wait for input
  let wakeTimer = 0;
  let audio = null, gain = null, oscillator = null;
  let ended = false;
  let leavingToLoad = false;  // a loaded score file must not be overwritten on the way out
  // Painted frames; with #test also every animation frame's start and the
  // milliseconds its work took, for the figures.
  const frames = { first: null, count: 0, work: [] };
  let tones = 0;  // tones that reached Web Audio, for the test hook

  // ---- Score file ---------------------------------------------------------
  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }

  // The file's bytes, or -1 (none), -2 (no storage), -3 (damaged).
  function readFile(name) {
    const store = storage();
    if (!store) return -2;
    let text;
    try { text = store.getItem(StoragePrefix + name); } catch (e) { return -2; }
    if (text === null) return -1;
    try {
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (e) {
      return -3;
    }
  }

  // 0, or -2 (no storage), -4 (storage full).
  function writeFile(name, bytes) {
    const store = storage();
    if (!store) return -2;
    let binary = "";
    for (const b of bytes) binary += String.fromCharCode(b);
    try {
      store.setItem(StoragePrefix + name, btoa(binary));
      return 0;
    } catch (e) {
      return e && e.name === "QuotaExceededError" ? -4 : -2;
    }
  }

  function say(text) { status.textContent = text; }

  document.getElementById("download").addEventListener("click", () => {
    const bytes = readFile(ScoreFile);
    if (typeof bytes === "number") {
      say(bytes === -1 ? "No scores saved yet: they are saved when a game ends." : "The browser's storage cannot be read.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = ScoreFile;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    canvas.focus();
  });

  document.getElementById("load").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    canvas.focus();
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length < ScoreFileSize) {
      say(`${file.name} is not a score file: it has ${bytes.length} bytes, not ${ScoreFileSize}.`);
      return;
    }
    if (!ended && !confirm("Loading a score file replaces the top-ten list kept here and starts the game again. Go on?"))
      return;
    // The game reads ten records of 24 bytes; anything after them is not its.
    const result = writeFile(ScoreFile, bytes.subarray(0, ScoreFileSize));
    if (result !== 0) {
      say("The browser's storage cannot keep the file.");
      return;
    }
    leavingToLoad = true;
    location.reload();
  });

  // ---- Sound --------------------------------------------------------------
  // Browsers let a page sound only after the player did something.
  function startAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    gain = audio.createGain();
    gain.gain.value = 0;
    gain.connect(audio.destination);
    oscillator = audio.createOscillator();
    oscillator.type = "square";
    oscillator.connect(gain);
    oscillator.start();
  }
  for (const type of ["keydown", "mousedown", "touchstart"])
    window.addEventListener(type, startAudio, { capture: true, passive: true });

  function tone(hz) {
    if (!audio || audio.state !== "running") return;
    const now = audio.currentTime;
    gain.gain.cancelScheduledValues(now);
    gain.gain.setValueAtTime(gain.gain.value, now);
    if (hz > 0) {
      ++tones;
      oscillator.frequency.setValueAtTime(hz, now);  // a new pitch at once, the wave goes on
      gain.gain.linearRampToValueAtTime(Peak, now + RampS);
    } else {
      gain.gain.linearRampToValueAtTime(0, now + RampS);
    }
  }

  // ---- Screen -------------------------------------------------------------
  // Whole multiples of the PC's 640 x 400 dots in device pixels, so every dot
  // stays a sharp square; a border of the PC's border colour around it.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const bar = document.getElementById("bar").offsetHeight;
    const fitsAcross = Math.floor((window.innerWidth * ratio) / (Width * 1.05));
    const fitsDown = Math.floor(((window.innerHeight - bar) * ratio) / (Height * 1.05));
    const scale = Math.max(1, Math.min(fitsAcross, fitsDown));
    canvas.style.width = (Width * scale) / ratio + "px";
    canvas.style.height = (Height * scale) / ratio + "px";
    screen.style.padding = (8 * scale) / ratio + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  function showFrame(pixels, x, y, width, height) {
    const started = performance.now();
    const memory = Module.HEAPU8.buffer;
    if (!image || image.data.buffer !== memory || image.pixels !== pixels) {
      image = new ImageData(new Uint8ClampedArray(memory, pixels, Width * Height * 4), Width, Height);
      image.pixels = pixels;
    }
    context.putImageData(image, 0, 0, x, y, width, height);
    if (frames.first === null) {
      frames.first = started;
      document.getElementById("loading").hidden = true;
    }
    ++frames.count;
  }

  function setBorder(rgb) { screen.style.background = "#" + rgb.toString(16).padStart(6, "0"); }

  // ---- Input --------------------------------------------------------------
  function finishWait() {
    clearTimeout(wakeTimer);
    const resume = wakeUp;
    wakeUp = null;
    if (resume) resume();
  }

  // Keys go to the game unless a control of the page has the focus.
  function hasKeys() {
    const active = document.activeElement;
    return !active || active === document.body || active === canvas || active === document.documentElement;
  }
  canvas.addEventListener("mousedown", () => canvas.focus());
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());  // the right button is the game's

  // ---- The end ------------------------------------------------------------
  function playAgain() { location.reload(); }

  function showEnd(code, report) {
    ended = true;
    if (oscillator) tone(0);
    const box = document.getElementById("ended");
    document.getElementById("report").textContent =
      report || (code === 0 ? "Thanks for playing. Another game?" : `The game ended with code ${code}.`);
    box.hidden = false;
    document.getElementById("again").focus();
  }
  document.getElementById("again").addEventListener("click", playAgain);
  window.addEventListener("keydown", (event) => {
    if (ended && (event.key === "Enter" || event.key === " ") && document.activeElement !== document.getElementById("again")) {
      event.preventDefault();
      playAgain();
    }
  });

  // What must be saved is saved when the page goes away, as on a hang-up.
  window.addEventListener("pagehide", () => {
    if (!leavingToLoad && !ended && Module._tw_web_page_closing) Module._tw_web_page_closing();
  });

  Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => showEnd(1, "The game stopped: " + what),
    twPage: {
      waitForInput(timeoutMs, resume) {
        wakeUp = resume;
        if (timeoutMs >= 0) wakeTimer = setTimeout(finishWait, timeoutMs);
      },
      // Called while an input event is handled: the program resumes after it.
      wake() { if (wakeUp) queueMicrotask(finishWait); },
      showFrame: showFrame,
      setBorder: setBorder,
      tone: tone,
      hasKeys: hasKeys,
      ended: showEnd,
      readFile: readFile,
      writeFile: writeFile,
      argumentsText() {
        const query = location.search.slice(1);
        try { return decodeURIComponent(query); } catch (e) { return query; }
      },
    },
  };

  // ---- Test hook (only with #test in the address) ---------------------------
  if (testing) {
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      request((time) => {
        const started = performance.now();
        callback(time);
        if (frames.work.length < 100000) frames.work.push([started, performance.now() - started]);
      });
    window.tumblewicketTest = {
      // Page 0 as the player sees it: characters (as text) and attributes.
      screen() {
        const cells = new Uint8Array(Module.HEAPU8.buffer, Module._tw_web_cells(), 4000);
        const glyphs = new Uint32Array(Module.HEAPU8.buffer, Module._tw_web_glyphs(), 256);
        const rows = [], attrs = [], codes = [];
        for (let r = 0; r < 25; ++r) {
          let text = "";
          const a = [], c = [];
          for (let col = 0; col < 80; ++col) {
            const ch = cells[(r * 80 + col) * 2];
            text += String.fromCodePoint(glyphs[ch]);
            c.push(ch);
            a.push(cells[(r * 80 + col) * 2 + 1]);
          }
          rows.push(text);
          attrs.push(a);
          codes.push(c);
        }
        return { rows, attrs, codes };
      },
      // The game waits for input and idles in the wait: a click now counts.
      waiting() { return Module._tw_web_waiting() !== 0; },
      frames() { return frames; },
      ended() { return ended; },
      tones() { return tones; },
      audioState() { return audio ? audio.state : "none"; },
    };
  }
})();
