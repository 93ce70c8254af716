// The node program's environment is the host process's, so SKYDART_ASSETS,
// HOME and TMPDIR mean what they mean to the desktop build.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
