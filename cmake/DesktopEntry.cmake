# Run at install time: writes the desktop entry with the game's full
# installed path in its Exec line. Given SKYDART_ENTRY_SOURCE (the entry as
# kept in packaging/), SKYDART_ENTRY_BUILT (where to write it) and
# SKYDART_EXEC (the installed executable).
set(exec "${SKYDART_EXEC}")
if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
  # A path with other characters is quoted as the desktop entry format asks:
  # in double quotes, with ", `, $ and \ escaped by a backslash, and then
  # every backslash doubled once more for the key's string value.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
file(READ "${SKYDART_ENTRY_SOURCE}" entry)
string(REGEX REPLACE "\nExec=skydart\n" "\nExec=${exec}\n" entry "${entry}")
file(WRITE "${SKYDART_ENTRY_BUILT}" "${entry}")
