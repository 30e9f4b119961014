// Runs before the first paint: the theme that the page last applied, so a
// window set to dark does not flash light while the settings load. The
// page writes the key (src/frame/documentAttributes.ts).
try {
  var theme = localStorage.getItem("vantorium.theme");
  if (theme === "light" || theme === "dark") document.documentElement.dataset.theme = theme;
} catch (e) {
  // Without storage the page starts on the system's scheme.
}
