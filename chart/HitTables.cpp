// The constant hit tables of the six chart pictures and the order in which they are tried.
#include "chart/HitTables.h"

#include "chart/ChartTypes.h"

#include <algorithm>
#include <array>

namespace chart {

namespace {

// Lower arch from 38 along the arch to 48, then the upper arch from 18 to 28 without 11 and 21.
constexpr HitCircle kTopCircles[] = {
    {163, 177, 169, 38}, {155, 203, 144, 37}, {150, 227, 121, 36}, {142, 246, 100, 35}, {134, 262, 100, 34},
    {125, 275, 100, 33}, {111, 282, 100, 32}, {97, 286, 81, 31},   {80, 286, 81, 41},   {66, 282, 100, 42},
    {52, 275, 100, 43},  {44, 262, 100, 44},  {36, 246, 100, 45},  {27, 228, 121, 46},  {22, 204, 144, 47},
    {15, 178, 169, 48},  {17, 130, 169, 18},  {20, 104, 144, 17},  {28, 81, 121, 16},   {33, 61, 100, 15},
    {45, 41, 100, 14},   {52, 26, 81, 13},    {65, 17, 81, 12},    {114, 16, 81, 22},   {128, 26, 81, 23},
    {135, 42, 100, 24},  {147, 60, 121, 25},  {153, 82, 121, 26},  {160, 105, 144, 27}, {163, 130, 169, 28},
};

constexpr HitBox kTopFront[] = {{74, 0, 89, 26, 11}, {91, 0, 105, 26, 21}};

// Lower arch without the four incisors, then the upper arch without 11 and 21.
constexpr HitCircle k3DCircles[] = {
    {173, 336, 169, 38}, {164, 304, 144, 37}, {157, 285, 121, 36}, {150, 262, 81, 35}, {143, 241, 81, 34},
    {134, 224, 81, 33},  {69, 225, 81, 43},   {59, 241, 81, 44},   {52, 261, 81, 45},  {44, 283, 144, 46},
    {37, 308, 144, 47},  {28, 334, 169, 48},  {26, 35, 144, 18},   {28, 60, 144, 17},  {30, 86, 100, 16},
    {37, 110, 100, 15},  {45, 129, 81, 14},   {57, 146, 81, 13},   {71, 159, 81, 12},  {128, 158, 81, 22},
    {143, 146, 81, 23},  {154, 131, 81, 24},  {163, 111, 100, 25}, {169, 87, 100, 26}, {171, 61, 144, 27},
    {174, 36, 144, 28},
};

// The upper central incisors first, then the lower incisors; the two bands do not overlap.
constexpr HitBox k3DFront[] = {{80, 148, 97, 177, 11},   {102, 148, 119, 177, 21}, {116, 204, 126, 231, 32},
                               {104, 204, 115, 231, 31}, {88, 204, 103, 231, 41},  {77, 204, 87, 231, 42}};

// Upper teeth 18 to 28 from left to right, then lower teeth 48 to 38.
constexpr HitBox kLateralBoxes[] = {
    {4, 20, 29, 74, 18},      {32, 20, 56, 75, 17},     {60, 15, 81, 73, 16},     {86, 10, 103, 75, 15},
    {108, 8, 125, 75, 14},    {130, 0, 149, 76, 13},    {154, 7, 168, 76, 12},    {174, 7, 195, 75, 11},
    {208, 6, 229, 74, 21},    {235, 6, 249, 74, 22},    {254, 0, 272, 79, 23},    {278, 9, 293, 74, 24},
    {298, 9, 316, 74, 25},    {320, 14, 341, 75, 26},   {346, 18, 369, 75, 27},   {373, 20, 393, 74, 28},
    {11, 122, 26, 172, 48},   {30, 123, 54, 180, 47},   {60, 124, 84, 186, 46},   {87, 123, 106, 188, 45},
    {111, 123, 127, 189, 44}, {130, 122, 149, 197, 43}, {153, 124, 169, 197, 42}, {173, 122, 188, 189, 41},
    {211, 123, 227, 189, 31}, {231, 125, 246, 198, 32}, {251, 123, 269, 198, 33}, {272, 126, 289, 191, 34},
    {293, 126, 311, 191, 35}, {315, 127, 340, 189, 36}, {343, 127, 370, 184, 37}, {372, 126, 399, 178, 38},
};

// The lateral table except tooth 17, whose box begins at x = 3 and so holds the box of 18.
constexpr auto kFirstBoxes = [] {
    std::array<HitBox, std::size(kLateralBoxes)> boxes{};
    std::copy(std::begin(kLateralBoxes), std::end(kLateralBoxes), boxes.begin());
    boxes[1].x1 = 3;
    return boxes;
}();

// The four central incisors of the top half, then the side view: upper 55 to 65, lower 75 to 85.
constexpr HitBox kMilkBoxes[] = {
    {59, 22, 68, 40, 51},    {71, 22, 80, 40, 61},    {71, 128, 80, 145, 71},  {59, 128, 68, 145, 81},
    {143, 33, 162, 78, 55},  {163, 31, 181, 78, 54},  {182, 29, 197, 78, 53},  {199, 27, 214, 78, 52},
    {216, 19, 234, 78, 51},  {242, 19, 258, 78, 61},  {260, 27, 275, 78, 62},  {277, 29, 291, 78, 63},
    {293, 31, 311, 78, 64},  {312, 33, 333, 78, 65},  {315, 92, 335, 134, 75}, {293, 92, 313, 139, 74},
    {275, 92, 290, 141, 73}, {259, 92, 273, 141, 72}, {243, 92, 258, 147, 71}, {218, 92, 233, 148, 81},
    {202, 92, 216, 141, 82}, {186, 92, 200, 141, 83}, {162, 92, 183, 135, 84}, {140, 92, 161, 130, 85},
};

// The teeth of the top half other than the central incisors.
constexpr HitCircle kMilkCircles[] = {
    {53, 34, 36, 52},  {45, 41, 25, 53},  {38, 52, 49, 54},  {35, 70, 64, 55},  {88, 34, 36, 62},   {97, 40, 25, 63},
    {104, 52, 49, 64}, {106, 70, 64, 65}, {88, 134, 36, 72}, {96, 128, 25, 73}, {104, 117, 64, 74}, {106, 99, 81, 75},
    {53, 134, 36, 82}, {44, 128, 25, 83}, {37, 117, 64, 84}, {35, 99, 81, 85},
};

template <typename Shape>
std::optional<int> firstAccepting(std::span<const Shape> shapes, int x, int y)
{
    for (const Shape& shape : shapes)
        if (shape.accepts(x, y))
            return shape.tooth;
    return std::nullopt;
}

} // namespace

std::span<const HitCircle> topViewCircles()
{
    return kTopCircles;
}
std::span<const HitBox> lateralBoxes()
{
    return kLateralBoxes;
}
std::span<const HitCircle> view3DCircles()
{
    return k3DCircles;
}
std::span<const HitBox> milkBoxes()
{
    return kMilkBoxes;
}
std::span<const HitCircle> milkCircles()
{
    return kMilkCircles;
}
std::span<const HitBox> firstConsultationBoxes()
{
    return kFirstBoxes;
}
std::span<const HitBox> topViewFrontBoxes()
{
    return kTopFront;
}
std::span<const HitBox> view3DFrontBoxes()
{
    return k3DFront;
}

std::optional<int> hitTest(int view, int x, int y)
{
    switch (view) {
    case TopChart:
        if (auto tooth = firstAccepting(topViewCircles(), x, y))
            return tooth;
        return firstAccepting(topViewFrontBoxes(), x, y);
    case LateralChart: return firstAccepting(lateralBoxes(), x, y);
    case Chart3D:
        if (auto tooth = firstAccepting(view3DCircles(), x, y))
            return tooth;
        return firstAccepting(view3DFrontBoxes(), x, y);
    case MilkChart:
    case MilkFirstChart:
        if (auto tooth = firstAccepting(milkBoxes(), x, y))
            return tooth;
        return firstAccepting(milkCircles(), x, y);
    case FirstChart: return firstAccepting(firstConsultationBoxes(), x, y);
    default: return std::nullopt;
    }
}

} // namespace chart
