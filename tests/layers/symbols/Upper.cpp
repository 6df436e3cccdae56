// The higher layer of the symbol check's test: it defines what the lower one calls.
namespace molvex::test {

int Upper() { return 1; }

}  // namespace molvex::test
