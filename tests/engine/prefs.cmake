# The preference store's helper program: the crash test runs it as a child
# that writes and is killed at random moments, and the full-disk test runs it
# in a mount namespace of its own with a small tmpfs. The test program finds it
# through PREFS_CHILD.
add_executable(prefs_child ${CMAKE_CURRENT_LIST_DIR}/fixtures/PrefStoreChild.cpp)
target_link_libraries(prefs_child PRIVATE skydart_engine)
target_include_directories(prefs_child PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(skydart_tests PRIVATE PREFS_CHILD="$<TARGET_FILE:prefs_child>")
add_dependencies(skydart_tests prefs_child)
