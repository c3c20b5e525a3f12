# The gallery: its dialog and enciphered form come with the gallery program,
# which ctest also runs once to write its light and dark pictures.
target_link_libraries(test_auilib_gallery PRIVATE auilib_gallery)
add_test(NAME auilib_gallery.screenshots
  COMMAND auilib-gallery --screenshots ${PROJECT_BINARY_DIR}/screenshots)
# The label also gives it, in the sanitizer build, the leak checking and
# suppressions of every widget-library test (tests/CMakeLists.txt).
set_tests_properties(auilib_gallery.screenshots PROPERTIES LABELS auilib TIMEOUT 120
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
target_compile_definitions(test_auilib_gallery PRIVATE
  AUILIB_GALLERY_FORM_PLAIN="${PROJECT_SOURCE_DIR}/tools/auilib-gallery/auiresources/ui/gallery.ui")
# The gallery program, started by the tests as a user would start it.
add_dependencies(test_auilib_gallery auilib-gallery)
target_compile_definitions(test_auilib_gallery PRIVATE AUILIB_GALLERY_PROGRAM="$<TARGET_FILE:auilib-gallery>")
# In the sanitizer build the program is checked for leaks with the tests'
# suppressions, which its test hands it.
target_compile_definitions(test_auilib_gallery PRIVATE AUILIB_LEAK_SUPPRESSIONS_FILE="${AUILIB_LEAK_SUPPRESSIONS}")
