# The show benchmark loads forms through the widget library and through Qt's
# builder, on a virtual screen it starts when the one at hand is too small.
target_link_libraries(bench_form_show PRIVATE auilib Qt5::UiTools)
target_compile_definitions(bench_form_show PRIVATE LARGE_SCREEN_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/large-screen.sh")
