/*
 * Checks callerName, which shortens the text of std::source_location::function_name() to
 * "Class.method", or to the bare function name outside a class. It is fed in three ways: fixed
 * texts paired with the expected result, texts taken at real call sites in the probe types, and
 * broken texts. Qt Test runs the private slots and feeds gccTexts and malformedTexts from the slot
 * of the same name ending in _data, whose columns they fetch by name.
 */
#include <QtTest>
#include <source_location>
#include <string>

#include "support/logging/CallerName.h"

using vitrel::support::logging::callerName;

// This has to be a macro: current() reports the function it is written in, so a helper function
// would name itself at every call site.
#define HERE() callerName(std::source_location::current().function_name())

// Real call sites, so the parser is checked against the compiler in use as well.
namespace vitrel::probe {

struct ServiceProbe {
    // A constructor returns nothing, so its result is kept in made for the test to read.
    ServiceProbe() : made(HERE()) {}
    std::string start(int) { return HERE(); }
    std::string inLambda() {
        // The call sits in the operator() of the inner of two lambdas, yet the enclosing method is
        // the name expected.
        return [] { return [] { return HERE(); }(); }();
    }
    static std::string stat() { return HERE(); }
    std::string operator()(int) { return HERE(); }
    template <class U>
    std::string tmpl(U) {
        return [](auto) { return HERE(); }(1);
    }
    std::string made;
};

// The test instantiates this with std::vector<int>, so the template argument has angle brackets of
// its own, and none of it may reach "Box.put".
template <class T>
struct Box {
    std::string put(T) {
        return [&] { return HERE(); }();
    }
};

std::string helper() {
    return [] { return HERE(); }();
}

}  // namespace vitrel::probe

class CallerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Texts as g++ 12 writes them for std::source_location::function_name().
    void gccTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caller");
        // The values are streamed in the order of the addColumn calls above: text first, then
        // caller.
        auto row = [](const char* name, const char* text, const char* caller) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(caller);
        };
        row("method", "void vitrel::app::ServiceRabbit::start(int)", "ServiceRabbit.start");
        row("constructor", "vitrel::app::ServiceRabbit::ServiceRabbit()",
            "ServiceRabbit.ServiceRabbit");
        row("destructor", "vitrel::app::ServiceRabbit::~ServiceRabbit()",
            "ServiceRabbit.~ServiceRabbit");
        row("static", "static void vitrel::app::ServiceRabbit::stat()", "ServiceRabbit.stat");
        row("virtual const", "virtual void vitrel::app::ServiceRabbit::virt() const",
            "ServiceRabbit.virt");
        // A lambda is reported under the function that encloses it, so everything from "::<lambda"
        // on has to go, however deep the nesting.
        row("lambda", "vitrel::app::ServiceRabbit::start(int)::<lambda(const std::string&)>",
            "ServiceRabbit.start");
        row("nested lambda",
            "vitrel::app::ServiceRabbit::start(int)::<lambda(const std::string&)>::<lambda()>",
            "ServiceRabbit.start");
        row("template return",
            "std::vector<std::pair<int, int> > vitrel::app::ServiceRabbit::pairs() const",
            "ServiceRabbit.pairs");
        // The return type holds parentheses inside its angle brackets, so the first "(" in the
        // text does not start the parameter list.
        row("return with function type",
            "std::map<std::__cxx11::basic_string<char>, std::function<void(int)> > "
            "vitrel::app::ServiceRabbit::cbs() &&",
            "ServiceRabbit.cbs");
        row("pointer return", "const char* vitrel::app::ServiceRabbit::cstr()",
            "ServiceRabbit.cstr");
        row("reference return",
            "vitrel::app::ServiceRabbit& vitrel::app::ServiceRabbit::operator<<(int)",
            "ServiceRabbit.operator<<");
        // Here the qualified name itself stands inside the first parentheses, followed by its own
        // empty list and then by the parameters of the returned pointer.
        row("function pointer return", "void (* vitrel::app::ServiceRabbit::fptr())(int)",
            "ServiceRabbit.fptr");
        // In operator names "<" and ">" belong to the name. Counted as template brackets, they
        // would swallow the parameter list or upset the nesting depth.
        row("operator<",
            "bool vitrel::app::ServiceRabbit::operator<(const vitrel::app::ServiceRabbit&) const",
            "ServiceRabbit.operator<");
        row("operator<=",
            "bool vitrel::app::ServiceRabbit::operator<=(const vitrel::app::ServiceRabbit&) const",
            "ServiceRabbit.operator<=");
        // The first pair of parentheses is part of the name, and only the second pair is the
        // parameter list.
        row("operator()", "void vitrel::app::ServiceRabbit::operator()(int)",
            "ServiceRabbit.operator()");
        row("operator->*", "int vitrel::app::ServiceRabbit::operator->*(int)",
            "ServiceRabbit.operator->*");
        row("operator[]", "int vitrel::app::ServiceRabbit::operator[](int)",
            "ServiceRabbit.operator[]");
        // The target type brings a space and a "::" into the name. Cutting at the last "::" would
        // leave only "string".
        row("conversion", "vitrel::app::ServiceRabbit::operator std::string() const",
            "ServiceRabbit.operator std::string");
        row("member template", "void vitrel::app::ServiceRabbit::tmpl(U) [with U = double]",
            "ServiceRabbit.tmpl");
        // Three things must go at once: the arguments after tmpl, the lambda part and the trailing
        // "[with ...]" clause.
        row("generic lambda in member template",
            "vitrel::app::ServiceRabbit::tmpl<double>(double)::<lambda(auto:14)> [with auto:14 = "
            "int]",
            "ServiceRabbit.tmpl");
        row("class template", "void vitrel::app::Box<T>::put(T) [with T = std::vector<int>]",
            "Box.put");
        row("lambda in class template",
            "vitrel::app::Box<std::vector<int> >::put(std::vector<int>)::<lambda()>", "Box.put");
        row("nested class", "void vitrel::app::ServiceRabbit::Inner::m()", "Inner.m");
        // Unlike a lambda, a local class has a name of its own, so the result is Local.m and not
        // the function around it.
        row("local class", "void vitrel::app::ServiceRabbit::local()::Local::m()", "Local.m");
        // The text does not say whether "app" is a namespace or a class. The lower-case name
        // before the function is left out here, while ServiceRabbit is kept in the rows above.
        row("free function", "void vitrel::app::helper(int)", "helper");
        row("lambda in free function", "vitrel::app::helper(int)::<lambda()>", "helper");
        row("function template",
            "T vitrel::app::tfree(T) [with T = std::__cxx11::basic_string<char>]", "tfree");
        row("anonymous namespace class", "void {anonymous}::Anon::m()", "Anon.m");
        row("anonymous namespace function", "void {anonymous}::anonFree()", "anonFree");
        row("main", "int main()", "main");
        row("lambda in main", "main()::<lambda()>", "main");
        // The frame parameter repeats the qualified function name, with parentheses of its own.
        // The name wanted is the one before the outer parameter list.
        row("coroutine",
            "void vitrel::app::ServiceAuth::ensureToken(vitrel::app::ServiceAuth::ensureToken(bool)"
            "::_ZN6vitrel3app11ServiceAuth11ensureTokenEb.Frame*)",
            "ServiceAuth.ensureToken");
        row("coroutine in class template",
            "void vitrel::app::Dict<int>::get(vitrel::app::Dict<int>::get<float>(float)::"
            "_ZN6vitrel3app4DictIiE3getIfEE4TaskT_.Frame*)",
            "Dict.get");
        // The operator() here belongs to the lambda, so it must not be reported as a method,
        // unlike in the "operator()" row.
        row("coroutine lambda",
            "void "
            "vitrel::app::ServiceAuth::run()::<lambda()>::operator()(vitrel::app::ServiceAuth::"
            "run()::<lambda()>::_ZZN6vitrel3app11ServiceAuth3runEvENKUlvE_clEv.Frame*)",
            "ServiceAuth.run");
        // Template arguments mark vector as a class although it starts with a lower-case letter,
        // so it is not dropped like a namespace.
        row("lower-case class with template arguments", "void std::vector<int>::push_back(int)",
            "vector.push_back");
        // Not g++, but a clang build must not lose the class either.
        row("clang anonymous namespace", "void (anonymous namespace)::Anon::m()", "Anon.m");
    }
    void gccTexts() {
        QFETCH(QString, text);
        QFETCH(QString, caller);
        QCOMPARE(QString::fromStdString(callerName(text.toStdString())), caller);
    }

    // These expectations hold for whatever text the compiler building the test produces, so a new
    // compiler may break them while the fixed rows still pass.
    void liveCallSites() {
        vitrel::probe::ServiceProbe probe;
        QCOMPARE(probe.made, std::string("ServiceProbe.ServiceProbe"));
        QCOMPARE(probe.start(1), std::string("ServiceProbe.start"));
        QCOMPARE(probe.inLambda(), std::string("ServiceProbe.inLambda"));
        QCOMPARE(vitrel::probe::ServiceProbe::stat(), std::string("ServiceProbe.stat"));
        QCOMPARE(probe(1), std::string("ServiceProbe.operator()"));
        QCOMPARE(probe.tmpl(2.5), std::string("ServiceProbe.tmpl"));
        QCOMPARE(vitrel::probe::Box<std::vector<int>>{}.put({}), std::string("Box.put"));
        QCOMPARE(vitrel::probe::helper(), std::string("helper"));
        QCOMPARE(HERE(), std::string("CallerTest.liveCallSites"));
    }

    // Whatever the text, the parser ends and gives something short.
    void malformedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caller");
        QTest::newRow("empty") << ""
                               << "";
        // Without a parameter list there is no function to name, so the result is empty rather
        // than "app".
        QTest::newRow("no function") << "vitrel::app"
                                     << "";
        // No function encloses this lambda, and the namespace must not be given in its place.
        QTest::newRow("namespace-scope lambda") << "vitrel::<lambda()>"
                                                << "";
        // The opening parenthesis is enough to end the name; a missing closing one loses nothing.
        QTest::newRow("unclosed parameters") << "void A::f(int"
                                             << "A.f";
        // The "<" never closes, so "::f()" counts as part of the template arguments and no name
        // remains.
        QTest::newRow("unclosed template") << "void A<int::f()"
                                           << "";
        QTest::newRow("unclosed lambda") << "A::f()::<lambda("
                                         << "A.f";
        QTest::newRow("brackets only") << "(((<<<>>>)))::::"
                                       << "";
        QTest::newRow("operator alone") << "operator"
                                        << "";
        QTest::newRow("operator at end") << "void A::operator"
                                         << "";
        QTest::newRow("with clause only") << " [with T = int]"
                                          << "";
        QTest::newRow("unclosed brace") << "void {anonymous::f()"
                                        << "";
    }
    void malformedTexts() {
        QFETCH(QString, text);
        QFETCH(QString, caller);
        QCOMPARE(QString::fromStdString(callerName(text.toStdString())), caller);
    }
};

// The checks need no GUI, so a QCoreApplication is enough. The .moc include must follow, because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CallerTest)
#include "loggingcallertest.moc"
