// GCC's -fsanitize-coverage=trace-cmp also traces floating-point comparisons, which libFuzzer's
// runtime does not take; it learns nothing from them, so they are dropped here.
extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
