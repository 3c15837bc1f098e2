// Files in and out of the page: a download of bytes under a name, the bytes of a picked or
// dropped file, and the drop zone over the whole page.

export function download(bytes, name, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export async function bytesOf(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// Opens the file picker of an <input type=file> and resolves with the chosen files (none when
// the user cancels).
export function pick(input) {
  return new Promise((resolve) => {
    const done = () => {
      input.removeEventListener("change", done);
      input.removeEventListener("cancel", done);
      const files = [...(input.files || [])];
      input.value = "";
      resolve(files);
    };
    input.addEventListener("change", done);
    input.addEventListener("cancel", done);
    input.click();
  });
}

// Calls onfiles(files) for files dropped anywhere on the page, showing the zone while they hover.
export function acceptDrops(zone, onfiles) {
  let depth = 0;
  const carriesFiles = (e) => [...(e.dataTransfer?.types || [])].includes("Files");
  window.addEventListener("dragenter", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (depth++ === 0) zone.hidden = false;
  });
  window.addEventListener("dragleave", (e) => {
    if (!carriesFiles(e)) return;
    if (--depth <= 0) {
      depth = 0;
      zone.hidden = true;
    }
  });
  window.addEventListener("dragover", (e) => {
    if (carriesFiles(e)) e.preventDefault();
  });
  window.addEventListener("drop", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    depth = 0;
    zone.hidden = true;
    onfiles([...e.dataTransfer.files]);
  });
}

// The name of a file without its folders ("C:\\SOUNDS\\HIT.WAV" gives "HIT.WAV").
export function lastName(path) {
  return path.split(/[\\/:]/).pop();
}
