// Recursion that passes through C functions (a C method calling Ruby code
// that calls it again) takes C stack at every level, where the VM's own calls
// take none: it must end in SystemStackError, as CRuby's does, and never run
// the C stack out, however small that is: the main thread's under a lowered
// limit (`ulimit -s 512`), or a thread's. Each row runs in a child of its own,
// on a stack of the site's size.
#include <pthread.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/mruby_release.hpp"
#include "support/ruby_snippet.hpp"
#include "support/system_failure.hpp"

namespace sieve::test {
namespace {

struct stack_site {
    const char* name;
    std::size_t bytes;
    bool main_thread;  // the process's stack under a limit; otherwise a thread's
};

inline void PrintTo(const stack_site& site, std::ostream* os) {
    *os << site.name;
}

const stack_site sites[] = {
    {"main_thread_limited_to_512_kib", 512 * 1024, true},
    {"thread_of_512_kib", 512 * 1024, false},
    {"thread_of_256_kib", 256 * 1024, false},
};

// The rows named "through_c" recurse through a C function of mruby's that
// calls Ruby (the VM's string interpolation, Array#inspect, Hash's default,
// respond_to?, Hash#key?): unchecked, each ran a thread's 256 KiB out before
// mruby's limit of call frames was reached, and some the 512 KiB ones. The
// others recurse through a block method, send, instance_eval and Comparable,
// which reached that limit first: they show that they still end as CRuby's.
const snippet_case cases[] = {
    {"to_s_of_interpolation_through_c", "class C; def to_s; \"#{self}\"; end; end; C.new.to_s",
     "raised SystemStackError"},
    {"inspect_of_an_array_through_c", "class C; def inspect; [self].inspect; end; end; C.new.inspect",
     "raised SystemStackError"},
    {"hash_default_block_through_c", "h = Hash.new { |hash, k| hash[k + 1] }; h[0]",
     "raised SystemStackError"},
    {"respond_to_missing_through_c",
     "class C; def respond_to_missing?(*) respond_to?(:x) end end; C.new.respond_to?(:x)",
     "raised SystemStackError"},
    {"eql_of_a_hash_key_through_c",
     "class C; def eql?(o) {self => 1}.key?(o) end; def hash; 1 end end; {C.new => 1}.key?(C.new)",
     "raised SystemStackError"},
    {"rescued_and_carried_on_through_c",
     "h = Hash.new { |hash, k| hash[k + 1] }; "
     "r = begin; h[0]; rescue SystemStackError; :rescued; end; [r, h.size, \"#{1 + 1}\"]",
     "[:rescued, 0, \"2\"]"},
    {"map_of_a_symbols_proc", "class C; def f; [self].map(&:f) end end; C.new.f",
     "raised SystemStackError"},
    {"instance_eval_by_send", "class C; def f; send(:instance_eval) { f } end end; C.new.f",
     "raised SystemStackError"},
    {"comparable", "class C; include Comparable; def <=>(o) self < o; 0 end end; C.new < C.new",
     "raised SystemStackError"},
};

struct job {
    const char* ruby;
    std::string result;
};

extern "C" void* evaluate_job(void* data) {
    auto& j = *static_cast<job*>(data);
    j.result = evaluate(j.ruby);
    return nullptr;
}

// In the child: evaluates `ruby` on the site's stack and prints the result.
int evaluate_on(const stack_site& site, const char* ruby) {
    job j{ruby, {}};
    if (site.main_thread) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_STACK, &limit) != 0) fail("getrlimit");
        limit.rlim_cur = site.bytes;
        if (::setrlimit(RLIMIT_STACK, &limit) != 0) fail("setrlimit");
        evaluate_job(&j);
    } else {
        pthread_attr_t attributes;
        pthread_t thread;
        int error = ::pthread_attr_init(&attributes);
        if (error == 0) error = ::pthread_attr_setstacksize(&attributes, site.bytes);
        if (error == 0) error = ::pthread_create(&thread, &attributes, evaluate_job, &j);
        if (error == 0) error = ::pthread_join(thread, nullptr);
        if (error != 0) {
            errno = error;
            fail("a thread of the site's stack size");
        }
        ::pthread_attr_destroy(&attributes);
    }
    std::fputs(j.result.c_str(), stdout);
    return 0;
}

class CStack : public testing::TestWithParam<std::tuple<snippet_case, stack_site>> {};

TEST_P(CStack, RecursionThroughCEndsInSystemStackError) {
    if (!mruby_release::c_stack_checked) {
        GTEST_SKIP() << "a system library limits the depth of its call frames alone, and "
                        "recursion through C functions overflows a C stack this small first";
    }
    const auto& [c, site] = GetParam();
    const auto [result, why] = expected(c.cruby, c.differences);
    const outcome run = run_in_child([&c = c, &site = site] { return evaluate_on(site, c.ruby); });
    ASSERT_TRUE(run.exited) << "killed by signal " << run.signal << ": " << c.ruby;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, result) << c.ruby << "\n(" << why << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Semantics, CStack, testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(sites)),
    [](const testing::TestParamInfo<CStack::ParamType>& row) {
        return std::string(std::get<0>(row.param).name) + "_on_" + std::get<1>(row.param).name;
    });

}  // namespace
}  // namespace sieve::test
