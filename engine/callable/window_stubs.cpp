// Further window and chart callbacks of the desktop program, as the callable build
// answers them: nothing happens, and the chart calls report that no chart exists.
// None reads its arguments, so only the first is declared where there are several.
#include <cstdint>

extern "C" {

std::int32_t SETINTBUTTON(std::int32_t*) { return 1; }
std::int32_t SELECTMULTIMIPSOLUTION(void*) { return 1; }
std::int32_t NEWOUTLINESREADY() { return 1; }
std::int32_t SETFEINTFLAG(std::int32_t*) { return 1; }
// Leaves the counts as they were.
std::int32_t GETGENERATESTATUS(std::int32_t*) { return 1; }
std::int32_t NULLNAME() { return 1; }
std::int32_t RECVAR(const char*, double*, double*) { return 1; }
std::int32_t SETPANE0UNLOCK(const char*) { return 1; }
std::int32_t CLRSTAT(std::int32_t*) { return 1; }
std::int32_t UPDATESOLVEBUTTONS(std::int32_t*) { return 1; }
std::int32_t CHART2STACKEDBARDIR(void*) { return 1; }

std::int32_t CHART2CREATE(void*) { return 0; }
std::int32_t CHART2DELETE(void*) { return 0; }
std::int32_t CHART2TYPE(void*) { return 0; }
std::int32_t CHART2TITLE(void*) { return 0; }
std::int32_t CHART2XAXISTITLE(void*) { return 0; }
std::int32_t CHART2YAXISTITLE(void*) { return 0; }
std::int32_t CHART2ZAXISTITLE(void*) { return 0; }
std::int32_t CHART2LEGENDS(void*) { return 0; }
std::int32_t CHART2LABELS(void*) { return 0; }
std::int32_t CHART2YAXISLABELS(void*) { return 0; }
std::int32_t CHART2LOADDATA(void*) { return 0; }
std::int32_t CHART2LOADGROUPDATA(void*) { return 0; }
std::int32_t CHART2LOADOBJECTDATA(void*) { return 0; }
std::int32_t CHART2HISTOBINS(void*) { return 0; }
std::int32_t CHART2SHOW(void*) { return 0; }
std::int32_t CHART2TORNADOBASE(void*) { return 0; }
std::int32_t CHART2GANTTTASKS(void*) { return 0; }
std::int32_t CHARTTEMPLATESTRING(void*) { return 0; }
std::int32_t CHARTDELETE(void*) { return 0; }
std::int32_t CHARTTYPE(void*) { return 0; }
std::int32_t CHARTHEADER(void*) { return 0; }
std::int32_t CHARTLEGEND(void*) { return 0; }
std::int32_t CHARTAXISLABELS(void*) { return 0; }
std::int32_t CHARTHISTOBINS(void*) { return 0; }
std::int32_t CHARTDISPLAY(void*) { return 0; }

}  // extern "C"
