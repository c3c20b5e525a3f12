# The paint weights benchmark makes the widget library's controls as forms do.
target_link_libraries(bench_paint_weights PRIVATE auilib)
