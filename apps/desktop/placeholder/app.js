// Until the front end is built into the program: read the snapshot and
// show it, again whenever the engine says the state changed.
const status = document.getElementById("status");
const snapshot = document.getElementById("snapshot");

async function show() {
  try {
    const value = await window.__VANTORIUM__.invoke("get_snapshot", {});
    snapshot.textContent = JSON.stringify(value, null, 2);
    status.textContent = `${value.projects.length} projects`;
    document.body.dataset.state = "ready";
  } catch (error) {
    status.textContent = typeof error === "string" ? error : error.message;
    document.body.dataset.state = "failed";
  }
}

window.__VANTORIUM__.listen("state://changed", show);
show();
