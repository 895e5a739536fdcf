#include "tests/support/impressao_qt.h"
#include "tests/support/valida_xsd.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using ombrexa::teste::Descreve;
using ombrexa::teste::ValidaXsd;

namespace {

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

const QByteArray tipos = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:tipos">
  <xs:simpleType name="TCodigo"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{3}"/></xs:restriction></xs:simpleType>
</xs:schema>)";

QByteArray principal(const QByteArray &local)
{
    return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:tipos">
  <xs:import namespace="urn:tipos" schemaLocation=")" + local + R"("/>
  <xs:element name="codigo" type="t:TCodigo"/>
</xs:schema>)";
}

} // namespace

// Imports resolve beside the schema; one that points at the network is refused without a request, so the tests
// never depend on (or reach) anything outside the machine.
TEST(ValidaXsd, ImportsResolveLocallyAndNeverOverTheNetwork)
{
    httplib::Server servidor;
    std::atomic<int> pedidos{0};
    servidor.Get("/tipos.xsd", [&](const httplib::Request &, httplib::Response &res) {
        ++pedidos;
        res.set_content(tipos.toStdString(), "application/xml");
    });
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    ASSERT_GT(porta, 0);
    std::thread linha([&] { servidor.listen_after_bind(); });
    // No request may ever arrive, so wait for the listener before stop() can race ahead of it.
    while (!servidor.is_running())
        std::this_thread::yield();

    QTemporaryDir pasta;
    write(pasta.filePath("tipos.xsd"), tipos);
    write(pasta.filePath("local.xsd"), principal("tipos.xsd"));
    write(pasta.filePath("remoto.xsd"), principal("http://127.0.0.1:" + QByteArray::number(porta) + "/tipos.xsd"));

    EXPECT_EQ(Descreve(ValidaXsd("<codigo>123</codigo>", pasta.filePath("local.xsd"))), QString());
    const auto invalido = ValidaXsd("<codigo>12a</codigo>", pasta.filePath("local.xsd"));
    ASSERT_EQ(invalido.size(), 1) << Descreve(invalido).toStdString();
    EXPECT_EQ(invalido.first().linha, 1);
    EXPECT_TRUE(invalido.first().mensagem.contains("12a"));

    const auto remoto = ValidaXsd("<codigo>123</codigo>", pasta.filePath("remoto.xsd"));
    EXPECT_FALSE(remoto.isEmpty());
    EXPECT_EQ(pedidos.load(), 0);

    servidor.stop();
    linha.join();
}
