# The probe: a program of its own that shows a dialog on an X display under
# a window manager (tests/support/WindowManagerDisplay.h); the tests run it
# once per case with the display's environment.
add_executable(auilib_window_manager_probe ${dir}/probe/main.cpp ${dir}/probe/ManagerActions.cpp
  ${dir}/probe/ManagerActions.h ${dir}/probe/WindowActions.cpp ${dir}/probe/WindowActions.h
  ${dir}/probe/ActionSteps.h ${dir}/probe/ProbeForms.h ${dir}/probe/ProbeWindow.h ${dir}/probe/ProcessorTime.h
  ${dir}/probe/MachineLoad.h ${dir}/probe/ResizeWatch.h ${dir}/probe/Settling.h ${dir}/probe/StepCost.h)
target_link_libraries(auilib_window_manager_probe PRIVATE auilib testkit)
# The form shapes and Qt's own builder of a form, shared with the form tests.
target_include_directories(auilib_window_manager_probe PRIVATE ${dir}/probe ${CMAKE_CURRENT_SOURCE_DIR}/auilib_forms)
add_dependencies(test_auilib_window_manager auilib_window_manager_probe)
target_compile_definitions(test_auilib_window_manager PRIVATE
  WINDOW_MANAGER_PROBE="$<TARGET_FILE:auilib_window_manager_probe>")

# The screens probe: a plain window on a display of several screens that
# says what Qt makes of them as they change (tests/support/ScreenLayout.h).
add_executable(auilib_screens_probe ${dir}/screens_probe/main.cpp)
target_link_libraries(auilib_screens_probe PRIVATE Qt5::Widgets)
add_dependencies(test_auilib_window_manager auilib_screens_probe)
target_compile_definitions(test_auilib_window_manager PRIVATE
  SCREENS_PROBE="$<TARGET_FILE:auilib_screens_probe>")

# The hold probe: a form built by the library or by Qt's builder on a
# display of several screens, resized by commands on its input, that says
# what the window and its hold stand at as the screens change.
add_executable(auilib_screens_hold_probe ${dir}/hold_probe/main.cpp ${dir}/hold_probe/HoldState.h)
target_link_libraries(auilib_screens_hold_probe PRIVATE auilib testkit)
target_include_directories(auilib_screens_hold_probe PRIVATE ${dir}/hold_probe ${dir}/probe
  ${CMAKE_CURRENT_SOURCE_DIR}/auilib_forms)
add_dependencies(test_auilib_window_manager auilib_screens_hold_probe)
target_compile_definitions(test_auilib_window_manager PRIVATE
  SCREENS_HOLD_PROBE="$<TARGET_FILE:auilib_screens_hold_probe>")
