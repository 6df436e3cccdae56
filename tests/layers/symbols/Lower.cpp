// The lower layer of the symbol check's test: it calls into the higher one through a declaration
// of its own, without an include the include check could see.
namespace molvex::test {

int Upper();

int Lower() { return Upper() + 1; }

}  // namespace molvex::test
