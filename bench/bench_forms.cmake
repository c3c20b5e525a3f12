# The form benchmark loads generated forms through the widget library, and
# the same forms through Qt's own builder beside them.
target_link_libraries(bench_forms PRIVATE auilib Qt5::UiTools)
# The hostile forms among the widget library's test fixtures, read plain.
target_compile_definitions(bench_forms PRIVATE AUILIB_FIXTURES_PLAIN="${PROJECT_SOURCE_DIR}/tests/support/auilib_fixtures")
