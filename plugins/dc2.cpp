// 土地登记: the applicant, the parcel with its boundary, and the application's
// documents.
#include "common/dcCheck.h"

namespace {
const dc::TRuleSet kRules{
    2,
    "土地登记",
    {{"tbTddjSqs", "SQR", "土地登记申请书", "申请人"},
     {"tbTddjSqs", "ZJHM", "土地登记申请书", "证件号码"},
     {"tbTddjZd", "ZDH", "宗地情况", "宗地号"},
     {"tbTddjZd", "ZL", "宗地情况", "坐落"}},
    {{"TBTDDJZDD20211", "宗地情况", "界址点坐标", 3}},
    {{2001, "土地登记申请书"}, {2002, "申请人身份证明"}, {2003, "土地权属来源证明"}},
};
} // namespace

DC_DEFINE_PLUGIN(kRules)
