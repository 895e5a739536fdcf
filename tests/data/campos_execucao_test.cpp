/*
 * Tests the helpers that add dataset fields at run time, along with the list and text utilities
 * beside them. The pure dataset tests build in-memory datasets, add calculated, lookup or nested
 * fields before CreateDataSet, and check the field properties and the values they produce. The
 * PreparaCampos fixture creates a table with one column of each database type so the general
 * module's field copying can be checked. It also covers the message datasets whose fields are
 * added at run time, through reading, editing and auditing a message.
 */
#include "data/campos_execucao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_bd.h"
#include "platform/db/client_dataset.h"
#include "tests/data/apoio_dados.h"

#include <QTemporaryDir>

using namespace ombrexa;

TEST(CamposExecucao, EncontrouCampoAsTheCallersWriteTheirLists)
{
    // The cases pin the list syntax. Items separated by comma and space are found, and so are
    // quoted items with or without the space, but a bare comma does not split, so A,B and A, miss.
    // A single unquoted item matches only the whole list. The match is case-sensitive and
    // whole-item, so A is not found in AB, C, and an empty list finds nothing.
    struct Caso {
        const char *lista, *campo;
        bool achou;
    } casos[] = {
        {"'S','N'", "N", true},   {"'S','N'", "S", true},  {"A, B", "B", true}, {"A, B", "A", true},
        {"A,B", "B", false},      {"A,", "A", false},      {"A", "A", true},    {"", "A", false},
        {"'A'", "a", false},      {"'A', 'B'", "B", true}, {"AB, C", "A", false},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(EncontrouCampo(QString::fromLatin1(c.lista), QString::fromLatin1(c.campo)), c.achou)
            << c.lista << " / " << c.campo;
        // EncontrouCampoSN must agree with EncontrouCampo in every case, giving S for true and N
        // for false.
        EXPECT_EQ(EncontrouCampoSN(QString::fromLatin1(c.lista), QString::fromLatin1(c.campo)),
                  c.achou ? QStringLiteral("S") : QStringLiteral("N"));
    }
}

TEST(CamposExecucao, IniciaisMaiusculas)
{
    // A null string stays null. Each word gets an upper-case first letter, accented letters
    // included, the rest turns lower case, and runs of spaces are kept.
    EXPECT_EQ(IniciaisMaiusculas(QString()), QString());
    EXPECT_EQ(IniciaisMaiusculas(QStringLiteral("JOSÉ DA SILVA ÁVILA")), QStringLiteral("José Da Silva Ávila"));
    EXPECT_EQ(IniciaisMaiusculas(QStringLiteral("ana  maria")), QStringLiteral("Ana  Maria"));
    EXPECT_EQ(IniciaisMaiusculas(QStringLiteral("x")), QStringLiteral("X"));
}

TEST(CamposExecucao, CalculatedAndLookupFields)
{
    TClientDataSet usuarios;
    usuarios.DefineCampos({{QStringLiteral("USUARIO"), TFieldType::ftInteger, 0},
                           {QStringLiteral("LOGIN"), TFieldType::ftString, 30}});
    usuarios.CreateDataSet();
    // This dataset is the lookup source: the messages' USUARIO_ORIGEM is matched against USUARIO,
    // and LOGIN is the value returned.
    for (const auto &[u, l] : {std::pair{1, "ANA"}, std::pair{2, "BETO"}}) {
        usuarios.Append();
        usuarios.Fields(0)->SetValue(u);
        usuarios.Fields(1)->SetAsString(QString::fromLatin1(l));
        usuarios.Post();
    }
    TClientDataSet mensagens;
    mensagens.setObjectName(QStringLiteral("cdsMensagemRec"));
    mensagens.DefineCampos({{QStringLiteral("USUARIO_ORIGEM"), TFieldType::ftInteger, 0},
                            {QStringLiteral("SITUACAO"), TFieldType::ftString, 1}});
    // Fields are added before CreateDataSet so they become part of the structure. The first
    // run-time field takes index 2, after the two defined fields, and its component name joins the
    // dataset's object name with the field name.
    TField *preco = IncluiCampoFloatCalculado(mensagens, QStringLiteral("PRECO"), QStringLiteral("###,##0.00"),
                                              QStringLiteral("Preço"), 2);
    TField *por = IncluiCampoStringLookUp(mensagens, usuarios, QStringLiteral("ENVIADOPOR"), QStringLiteral("De"),
                                          QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO"),
                                          QStringLiteral("LOGIN"), 15);
    EXPECT_EQ(preco->Index(), 2);
    EXPECT_EQ(preco->Name(), QStringLiteral("cdsMensagemRecPRECO"));
    EXPECT_EQ(preco->FieldKind(), TFieldKind::fkCalculated);
    EXPECT_EQ(preco->DisplayFormat(), QStringLiteral("###,##0.00"));
    EXPECT_EQ(preco->Precision(), 2);
    EXPECT_EQ(preco->DisplayLabel(), QStringLiteral("Preço"));
    EXPECT_EQ(por->FieldKind(), TFieldKind::fkLookup);
    EXPECT_EQ(por->Size(), 15);
    // Each typed helper is checked only for the data type or size it sets.
    EXPECT_EQ(IncluiCampoDataCalculado(mensagens, QStringLiteral("D"), QStringLiteral("Data"))->DataType(),
              TFieldType::ftDate);
    EXPECT_EQ(IncluiCampoLargeIntCalculado(mensagens, QStringLiteral("L"), QStringLiteral("L"))->DataType(),
              TFieldType::ftLargeint);
    EXPECT_EQ(IncluiCampoInteiroCalculado(mensagens, QStringLiteral("I"), QStringLiteral("I"))->DataType(),
              TFieldType::ftInteger);
    EXPECT_EQ(IncluiCampoStringCalculado(mensagens, QStringLiteral("S"), QStringLiteral("S"), 2)->Size(), 2);
    mensagens.CreateDataSet();
    mensagens.Append();
    // Origin 2 resolves to BETO through the lookup. Origin 9 has no user, so the lookup field
    // stays null.
    mensagens.FieldByName(QStringLiteral("USUARIO_ORIGEM"))->SetValue(2);
    mensagens.Post();
    EXPECT_EQ(mensagens.FieldByName(QStringLiteral("ENVIADOPOR"))->AsString(), QStringLiteral("BETO"));
    mensagens.Append();
    mensagens.FieldByName(QStringLiteral("USUARIO_ORIGEM"))->SetValue(9);
    mensagens.Post();
    EXPECT_TRUE(mensagens.FieldByName(QStringLiteral("ENVIADOPOR"))->IsNull());
}

class PreparaCampos : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // LOGICO, a boolean, sits before DEPOIS so the copy can be seen to stop at the first
        // column of a kind it does not handle.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
            "create table TESTE_TIPOS (INTEIRO INTEGER, PEQUENO SMALLINT, GRANDE BIGINT, TEXTO VARCHAR(40), "
            "FIXO CHAR(3), VALOR NUMERIC(15,2), REAL_ DOUBLE PRECISION, DATA DATE, MOMENTO TIMESTAMP, "
            "BINARIO BLOB SUB_TYPE 0, NOTA BLOB SUB_TYPE TEXT, LOGICO BOOLEAN, DEPOIS INTEGER);"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(PreparaCampos, CopiesEveryColumnOfTheListedKindsAndStopsAtAnotherKind)
{
    TClientDataSet alvo;
    alvo.setObjectName(QStringLiteral("cdsAlvo"));
    dmGeral->PreparaCamposSds(QStringLiteral("select * from TESTE_TIPOS"), alvo, false);
    struct Esperado {
        const char *nome;
        TFieldType tipo;
    } esperados[] = {
        {"INTEIRO", TFieldType::ftInteger}, {"PEQUENO", TFieldType::ftInteger}, {"GRANDE", TFieldType::ftLargeint},
        {"TEXTO", TFieldType::ftString},    {"FIXO", TFieldType::ftString},     {"VALOR", TFieldType::ftFloat},
        {"REAL_", TFieldType::ftFloat},     {"DATA", TFieldType::ftDate},       {"MOMENTO", TFieldType::ftDateTime},
        {"BINARIO", TFieldType::ftBlob},    {"NOTA", TFieldType::ftBlob},
    };
    // Eleven fields are expected. SMALLINT is widened to integer, NUMERIC and DOUBLE PRECISION
    // both become float, both blob subtypes become blob, and nothing from LOGICO on is copied.
    ASSERT_EQ(alvo.FieldCount(), static_cast<int>(std::size(esperados)));
    for (int i = 0; i < alvo.FieldCount(); ++i) {
        SCOPED_TRACE(esperados[i].nome);
        EXPECT_EQ(alvo.Fields(i)->FieldName(), QString::fromLatin1(esperados[i].nome));
        EXPECT_EQ(alvo.Fields(i)->DataType(), esperados[i].tipo);
        EXPECT_EQ(alvo.Fields(i)->FieldKind(), TFieldKind::fkData);
        EXPECT_EQ(alvo.Fields(i)->Name(), QStringLiteral("cdsAlvo") + QString::fromLatin1(esperados[i].nome));
    }
    // The driver reports the width in bytes of the UTF-8 connection.
    EXPECT_GE(alvo.FieldByName(QStringLiteral("TEXTO"))->Size(), 40);
    // Reaching the boolean column raises exactly one error dialog, and it names the field class.
    EXPECT_EQ(dialogos.Textos(), QStringList{"Campo do tipo [TBooleanField] encontrado e não previsto!"});
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);

    // The statement already open serves a second dataset.
    dialogos.Limpa();
    TClientDataSet segundo;
    dmGeral->PreparaCamposSds(QString(), segundo, true);
    EXPECT_EQ(segundo.FieldCount(), alvo.FieldCount());
}

TEST_F(PreparaCampos, MessageDatasetsGetTheirRunTimeFieldsOnce)
{
    TClientDataSet *recebidas = dmGeralBD->Cds(QStringLiteral("cdsMensagemRec"));
    // The count is taken now so the repeated PreparaCampos below can be shown not to add the
    // run-time fields a second time.
    const int campos = recebidas->FieldCount();
    for (const char *nome : {"DTA_MENSAGEM", "USUARIO_ORIGEM", "SITUACAO", "LIDA", "ENVIADOPOR"})
        EXPECT_NE(recebidas->FindField(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(recebidas->FieldByName(QStringLiteral("LIDA"))->FieldKind(), TFieldKind::fkCalculated);
    EXPECT_NE(dmGeralBD->Cds(QStringLiteral("cdsMensagemEnv"))->FindField(QStringLiteral("ENVIADOPARA")), nullptr);
    TField *disponivel = dmGeralBD->Cds(QStringLiteral("cdsAlternativa"))->FindField(QStringLiteral("DISPONIVEL"));
    ASSERT_NE(disponivel, nullptr);
    EXPECT_EQ(disponivel->DisplayLabel(), QStringLiteral("Disponível"));
    dmGeralBD->PreparaCampos();
    EXPECT_EQ(recebidas->FieldCount(), campos);

    // Reading messages: LIDA from SITUACAO, the sender's login from the users dataset.
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (3, 'ANA', 'Ana');"
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (7, 'BETO', 'Beto');"
        "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values "
        "('2024-01-02 10:00:00', 3, 7, 'Lida', 'L');"
        "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values "
        "('2024-01-03 10:00:00', 3, 7, 'Nova', 'N');"));
    // The users dataset is opened before the messages so the sender lookup has logins to resolve.
    dmGeral->Cds(QStringLiteral("cdsUsuarioCon"))->Open();
    // DataIni and Usuario restrict the query to messages addressed to user 7 from the given start
    // onwards, which covers both seeded messages.
    recebidas->Params().ParamByName(QStringLiteral("DataIni")).valor = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    recebidas->Params().ParamByName(QStringLiteral("Usuario")).valor = 7;
    recebidas->Open();
    ASSERT_EQ(recebidas->RecordCount(), 2);
    ASSERT_TRUE(recebidas->Locate(QStringLiteral("ASSUNTO"), {QStringLiteral("Lida")}));
    EXPECT_EQ(recebidas->FieldByName(QStringLiteral("LIDA"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(recebidas->FieldByName(QStringLiteral("ENVIADOPOR"))->AsString(), QStringLiteral("ANA"));
    ASSERT_TRUE(recebidas->Locate(QStringLiteral("ASSUNTO"), {QStringLiteral("Nova")}));
    EXPECT_EQ(recebidas->FieldByName(QStringLiteral("LIDA"))->AsString(), QStringLiteral("N"));
    EXPECT_EQ(recebidas->FieldByName(QStringLiteral("DTA_MENSAGEM"))->DisplayLabel(), QStringLiteral("Data/Hora"));

    // Marking it read is written at once, by key, and audited.
    recebidas->Edit();
    recebidas->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("L"));
    recebidas->Post();
    // Two rows with L means the message that was already read plus the one just posted. The audit
    // table records the single change from N to L.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_MENSAGEM"), QStringLiteral("SITUACAO = 'L'")), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_CADASTROS_ITENS"),
                          QStringLiteral("CAMPO = 'SITUACAO' and VALOR_ANTERIOR = 'N' and VALOR_ATUAL = 'L'")),
              1);
}

TEST(CamposExecucao, NestedDataSetFieldIsADataField)
{
    TClientDataSet pedidos;
    pedidos.setObjectName(QStringLiteral("cdsPedido"));
    pedidos.DefineCampos({{QStringLiteral("PEDIDO"), TFieldType::ftInteger, 0}});
    // The nested field is added after a calculated one and takes the next index, but unlike that
    // field it is a data field.
    TField *calculado = IncluiCampoInteiroCalculado(pedidos, QStringLiteral("TOTAL"), QStringLiteral("Total"));
    TField *itens = IncluiCampoDataSet(pedidos, QStringLiteral("ITENS"), QStringLiteral("Itens"));
    EXPECT_EQ(itens->Index(), calculado->Index() + 1);
    EXPECT_EQ(itens->Name(), QStringLiteral("cdsPedidoITENS"));
    EXPECT_EQ(itens->DisplayLabel(), QStringLiteral("Itens"));
    EXPECT_EQ(itens->FieldKind(), TFieldKind::fkData);
    EXPECT_EQ(itens->DataType(), TFieldType::ftDataSet);
    EXPECT_EQ(NomeClasseCampo(*itens), QStringLiteral("TDataSetField"));

    // Each row keeps its own nested rows, also through a file.
    pedidos.CreateDataSet();
    for (int p : {1, 2}) {
        pedidos.Append();
        pedidos.FieldByName(QStringLiteral("PEDIDO"))->SetValue(p);
        // Row 1 stores one byte and row 2 stores two, so the check after loading can tell the rows
        // apart.
        itens->SetValue(QByteArray(p, 'x'));
        pedidos.Post();
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("pedidos.cds"));
    pedidos.SaveToFile(arquivo);
    TClientDataSet lidos;
    lidos.LoadFromFile(arquivo);
    ASSERT_EQ(lidos.RecordCount(), 2);
    EXPECT_EQ(lidos.FieldByName(QStringLiteral("ITENS"))->DataType(), TFieldType::ftDataSet);
    lidos.Last();
    EXPECT_EQ(lidos.FieldByName(QStringLiteral("ITENS"))->Value().toByteArray(), QByteArray(2, 'x'));
    // A second nested field whose name differs from ITENS only in case is refused with an
    // exception.
    EXPECT_THROW(IncluiCampoDataSet(pedidos, QStringLiteral("itens"), QString()), Exception);
}
