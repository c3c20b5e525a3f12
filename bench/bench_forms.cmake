# The form benchmark loads generated forms through the widget library.
target_link_libraries(bench_forms PRIVATE auilib)
# The hostile forms among the widget library's test fixtures, read plain.
target_compile_definitions(bench_forms PRIVATE AUILIB_FIXTURES_PLAIN="${PROJECT_SOURCE_DIR}/tests/support/auilib_fixtures")
