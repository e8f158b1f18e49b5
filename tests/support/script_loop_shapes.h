#pragma once
// Loops written the way module scripts are: conditions inside loops, nested
// loops that break, loops that end by their bound, calls with parameters,
// or-chains and negated conditions, position and string operations mixed
// with arithmetic. The benchmark runs each beside the same program in Lua;
// the interpreter's tests run each through the fast lane and the general
// path and compare. Script 0 of a shape is its entry, which loops `rounds`
// times; the others are the scripts it calls, by index.
//
// Variables: registers hold the results (the Lua programs keep them in a
// table r, register k at r[k + 1]), locals the loop values and temporaries,
// global variable 0 a threshold (the Lua table g, at g[1]); position
// register 1 and string registers 1 and 2 the positions and texts a shape
// works on.

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_statements.h"

namespace zyn::test_support {

struct LoopShape {
    const char* name;
    std::vector<std::vector<TestStatement>> scripts;  // script 0 runs; the others are called
    std::vector<int32_t> result_registers;            // what the Lua program returns, in order
};

// Registers and variables a shape starts from (the Lua programs start alike).
constexpr int64_t kShapeThreshold = 4;  // global variable 0
constexpr const char* kShapeText1 = "abc";
constexpr const char* kShapeText2 = "abd";

[[nodiscard]] inline std::vector<LoopShape> script_loop_shapes(int64_t rounds)
{
    constexpr uint32_t kNeq = script::kOpEqual | kNeg;            // a != b
    constexpr uint32_t kLess = script::kOpGreaterOrEqual | kNeg;  // a < b
    return {
        // A try with two else_try branches in a loop, the failing condition
        // of each branch skipping to the next.
        {"conditions",
         {{
             {script::kOpLoopCountUp, {local(0), 0, rounds}},
             {script::kOpStoreRemainder, {local(1), local(0), 3}},
             {script::kOpTryBegin},
             {script::kOpEqual, {local(1), 0}},
             {script::kOpAdd, {reg(1), local(0)}},
             {script::kOpElseTry},
             {script::kOpEqual, {local(1), 1}},
             {script::kOpSubtract, {reg(1), 1}},
             {script::kOpElseTry},
             {script::kOpAdd, {reg(2), 1}},
             {script::kOpTryEnd},
             {script::kOpTryEnd},
         }},
         {1, 2}},
        // An inner loop that a condition breaks out of, inside an outer one.
        {"nested_break",
         {{
             {script::kOpLoopCountUp, {local(0), 0, rounds}},
             {script::kOpAssign, {local(2), 0}},
             {script::kOpLoopCountUp, {local(1), 0, 32}},
             {script::kOpAdd, {local(2), local(1)}},
             {script::kOpTryBegin},
             {script::kOpGreaterOrEqual, {local(2), 100}},
             {script::kOpBreak},
             {script::kOpTryEnd},
             {script::kOpAdd, {reg(1), 1}},
             {script::kOpTryEnd},
             {script::kOpAdd, {reg(3), local(2)}},
             {script::kOpTryEnd},
         }},
         {1, 3}},
        // A search whose inner loop ends by setting its bound, the module
        // scripts' usual way out of a loop.
        {"search_end",
         {{
             {script::kOpLoopCountUp, {local(0), 0, rounds}},
             {script::kOpStoreRemainder, {local(1), local(0), 29}},
             {script::kOpAssign, {local(3), 40}},
             {script::kOpAssign, {local(4), -1}},
             {script::kOpLoopCountUp, {local(2), 0, local(3)}},
             {script::kOpTryBegin},
             {script::kOpEqual, {local(2), local(1)}},
             {script::kOpAssign, {local(4), local(2)}},
             {script::kOpAssign, {local(3), 0}},
             {script::kOpTryEnd},
             {script::kOpTryEnd},
             {script::kOpAdd, {reg(1), local(4)}},
             {script::kOpTryEnd},
         }},
         {1}},
        // A call with two parameters in a loop; the called script answers in
        // register 0 after a condition on a global variable.
        {"calls",
         {{
              {script::kOpLoopCountUp, {local(0), 0, rounds}},
              {script::kOpStoreRemainder, {local(1), local(0), 7}},
              {script::kOpCallScript, {1, local(1), 3}},
              {script::kOpAdd, {reg(1), reg(0)}},
              {script::kOpTryEnd},
          },
          {
              {script::kOpStoreFirstParameter, {local(0)}},
              {script::kOpStoreSecondParameter, {local(1)}},
              {script::kOpTryBegin},
              {script::kOpGreater, {local(0), gvar(0)}},
              {script::kOpAssign, {reg(0), local(0)}},
              {script::kOpElseTry},
              {script::kOpStoreSum, {reg(0), local(0), local(1)}},
              {script::kOpTryEnd},
          }},
         {0, 1}},
        // An or-chain and a negated condition in one branch, a negated
        // comparison in the other.
        {"or_chains",
         {{
             {script::kOpLoopCountUp, {local(0), 0, rounds}},
             {script::kOpStoreRemainder, {local(1), local(0), 7}},
             {script::kOpTryBegin},
             {script::kOpEqual | kOr, {local(1), 1}},
             {script::kOpEqual | kOr, {local(1), 3}},
             {script::kOpEqual, {local(1), 5}},
             {kNeq, {local(0), 10}},
             {script::kOpAdd, {reg(1), 1}},
             {script::kOpElseTry},
             {kLess, {local(1), 2}},
             {script::kOpAdd, {reg(2), 1}},
             {script::kOpTryEnd},
             {script::kOpTryEnd},
         }},
         {1, 2}},
        // A position moved and read back, a text measured and compared,
        // mixed with arithmetic and a condition.
        {"positions_strings",
         {{
             {script::kOpSetPositionIdentity, {1}},
             {script::kOpLoopCountUp, {local(0), 0, rounds}},
             {script::kOpStoreRemainder, {local(1), local(0), 1000}},
             {script::kOpSetPositionX, {1, local(1)}},
             {script::kOpMoveX, {1, 250}},
             {script::kOpStorePositionX, {local(2), 1}},
             {script::kOpAdd, {reg(1), local(2)}},
             {script::kOpStoreTextLength, {local(3), 1}},
             {script::kOpAdd, {reg(2), local(3)}},
             {script::kOpTryBegin},
             {script::kOpTextEquals, {1, 2, 0}},
             {script::kOpAdd, {reg(3), 1}},
             {script::kOpTryEnd},
             {script::kOpTryEnd},
         }},
         {1, 2, 3}},
        // The Sample's flow: a loop counting down that skips a round with
        // continue and calls a script whose parameters it reads by number.
        {"sample_flow",
         {{
              {script::kOpLoopCountDown, {local(0), 0, rounds}},
              {script::kOpStoreRemainder, {local(1), local(0), 4}},
              {script::kOpTryBegin},
              {script::kOpEqual, {local(1), 0}},
              {script::kOpContinue},
              {script::kOpTryEnd},
              {script::kOpCallScript, {1, local(0), local(1)}},
              {script::kOpTryEnd},
          },
          {
              {script::kOpStoreParameter, {local(0), 1}},
              {script::kOpStoreParameter, {local(1), 2}},
              {script::kOpTryBegin},
              {script::kOpEqual, {local(1), 1}},
              {script::kOpAdd, {reg(1), local(0)}},
              {script::kOpElseTry},
              {script::kOpAdd, {reg(2), local(1)}},
              {script::kOpTryEnd},
          }},
         {1, 2}},
    };
}

// The text of a scripts.txt that holds the shape's scripts, named
// "<shape>_<index>".
[[nodiscard]] inline std::string loop_shape_scripts_text(const LoopShape& shape)
{
    std::string text = "scriptsfile version 1\n" + std::to_string(shape.scripts.size()) + "\n";
    for (size_t i = 0; i < shape.scripts.size(); ++i) {
        text += std::string(shape.name) + "_" + std::to_string(i) + " 0\n";
        text += std::to_string(shape.scripts[i].size()) + "\n";
        for (const TestStatement& statement : shape.scripts[i]) {
            text += std::to_string(statement.word) + " " + std::to_string(statement.operands.size());
            for (const int64_t operand : statement.operands)
                text += " " + std::to_string(operand);
            text += "\n";
        }
    }
    return text;
}

}  // namespace zyn::test_support
