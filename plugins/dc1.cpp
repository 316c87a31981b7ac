// 建设用地审批: the project and land-use sheets, the parcels, and the application's
// core documents.
#include "common/dcCheck.h"

namespace {
const dc::TRuleSet kRules{
    1,
    "建设用地审批",
    {{"tbJsydXmxx", "XMMC", "项目基本情况", "项目名称"},
     {"tbJsydXmxx", "YDDW", "项目基本情况", "用地单位"},
     {"tbJsydXmxx", "XMWZ", "项目基本情况", "项目位置"},
     {"tbJsydYdqk", "JSYDMJ", "用地情况", "建设用地面积"}},
    {{"TBJSYDYDQKD10201", "用地情况", "地块明细", 1}},
    {{1001, "建设用地申请表"}, {1002, "建设项目批准文件"}, {1004, "勘测定界图"}},
};
} // namespace

DC_DEFINE_PLUGIN(kRules)
