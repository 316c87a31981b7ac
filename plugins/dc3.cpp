// 采矿权新立登记: the application sheet and the three plans the application needs.
#include "common/dcCheck.h"

namespace {
const dc::TRuleSet kRules{
    3,
    "采矿权新立登记",
    {{"tbCkqSq", "KSMC", "采矿权申请登记书", "矿山名称"},
     {"tbCkqSq", "CKQR", "采矿权申请登记书", "采矿权人"},
     {"tbCkqSq", "KZ", "采矿权申请登记书", "开采矿种"},
     {"tbCkqSq", "KQMJ", "采矿权申请登记书", "矿区面积"}},
    {},
    {{3001, "采矿权申请登记书"}, {3002, "矿产资源开发利用方案"}, {3003, "矿山地质环境保护与治理恢复方案"}},
};
} // namespace

DC_DEFINE_PLUGIN(kRules)
