// The OpenMP runtime has read its wait policy by now (it starts before this library): the
// environment the program was started with comes back.
extern "C" void kesmoEndWaitPolicyLoan();

namespace {

[[gnu::constructor]] void endWaitPolicyLoan() { kesmoEndWaitPolicyLoan(); }

}  // namespace
