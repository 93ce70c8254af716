# The real game killed at random moments while it buys in the hangar, unlocks
# planes and completes a challenge, restarted on the same save each time: a
# short run of scripts/kill-loop.py (the hand-run loop goes to thousands of
# kills). It needs only python3 and the game.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME KillLoop.NoAcknowledgedWriteLostAndNoPurchaseOrCompletionHalfMade
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/kill-loop.py --kills 40 --max-ms 400
            --binary $<TARGET_FILE:skydart>)
  set_tests_properties(KillLoop.NoAcknowledgedWriteLostAndNoPurchaseOrCompletionHalfMade PROPERTIES TIMEOUT 300)
endif()
