# The layer order of the includes: the real tree, and a planted tree that must fail.
add_test(NAME Layers.TheSourceTreeKeepsTheOrder COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh ${CMAKE_SOURCE_DIR})
add_test(NAME Layers.AnIncludeReachingUpwardsFails COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/layers_test.sh)
