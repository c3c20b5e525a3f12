# The label updates benchmark shows a form through the widget library and Qt's own builder.
target_link_libraries(bench_label_updates PRIVATE auilib Qt5::UiTools)
