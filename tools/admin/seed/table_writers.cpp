/*
 * Writes every table of a generated clinic from a ClinicPlan: BulkWriter streams the large tables,
 * and single prepared queries handle the clinic's own row and the reference lists. Each writer
 * function takes a WriteContext and streams values in the exact order of its column list. It
 * reports each finished table through context.done, or sets context.error and returns false at the
 * first failure. Row keys come from plan.code(table, index), and foreign keys come from the same
 * call with the referenced table's name and index. Writers on different threads therefore agree on
 * keys without sharing anything but the plan. Random values come from Random streams built from
 * the plan's seed and a stream number, so the rows depend only on the seed and the plan.
 */
#include "table_writers.h"

#include "bulk_writer.h"
#include "domain/formats.h"
#include "domain/instalment_series.h"

#include <QSqlError>
#include <QSqlQuery>

namespace quelvara::seed {

namespace {

// Each name is passed both to BulkWriter and to plan.code, so a table's keys and the foreign keys
// pointing at it come from the same string.
const QString Pacientes = QStringLiteral("pacientes");
const QString Especialistas = QStringLiteral("especialistas");
const QString Convenios = QStringLiteral("convenios");
const QString Tratamentos = QStringLiteral("tratamentos");
const QString Caixas = QStringLiteral("caixas");
const QString Fornecedores = QStringLiteral("fornecedores");

// An empty text is stored as NULL, not as an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}
// An invalid, including a default-constructed, date is stored as NULL.
QVariant orNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// Finishes writer, reports its table; false (with the error) when it failed.
bool close(WriteContext &context, BulkWriter &writer)
{
    if (!writer.finish()) {
        context.error = writer.error();
        return false;
    }
    context.done(writer.table(), writer.rows());
    return true;
}

// The names are read as Latin-1, so column names must be plain ASCII to come out unchanged.
QStringList columns(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list << QString::fromLatin1(n);
    return list;
}

// category is a position in supplierCategories, and it becomes the key index of that category row.
struct Supplier {
    const char *name;
    int category;
};
// Position in this array is the supplier's key index, and materials refer to suppliers by that
// position, so reordering changes both. The first four suppliers are placed in random cities, the
// rest in the clinic's city.
const Supplier suppliers[] = {
    {"Dental Cremer Produtos Odontológicos", 0},
    {"Odonto Master Distribuidora", 0},
    {"Prótese Arte Laboratório", 1},
    {"Laboratório Sorriso Perfeito", 1},
    {"Imobiliária Central", 2},
    {"Companhia de Energia", 3},
    {"Saneamento Municipal", 3},
    {"Telecom Fibra", 3},
    {"Limpa Bem Serviços", 4},
    {"Contábil Exata", 4},
    {"Raio Sul Manutenção de Equipamentos", 4},
    {"Gráfica Expressa", 5},
};
const char *supplierCategories[] = {"Materiais odontológicos", "Laboratório de prótese", "Aluguel",
                                    "Serviços públicos",       "Serviços terceirizados", "Gráfica e papelaria"};

// supplier is a position in suppliers; the list uses only 0 and 1.
struct Material {
    const char *name;
    int supplier;
};
const Material materials[] = {
    {"Luva de procedimento M (caixa)", 0},
    {"Luva de procedimento P (caixa)", 0},
    {"Máscara descartável (caixa)", 0},
    {"Sugador descartável (pacote)", 0},
    {"Resina composta A2", 1},
    {"Resina composta A3", 1},
    {"Ácido fosfórico 37%", 1},
    {"Adesivo dentinário", 1},
    {"Anestésico lidocaína 2% (tubete)", 0},
    {"Agulha gengival curta", 0},
    {"Fio de sutura 4-0", 1},
    {"Algodão em rolete", 0},
    {"Gaze estéril (pacote)", 0},
    {"Flúor gel", 1},
    {"Pasta profilática", 1},
    {"Cimento de ionômero de vidro", 1},
    {"Lima endodôntica K 15-40", 1},
    {"Cone de guta-percha", 1},
    {"Hipoclorito de sódio 2,5%", 0},
    {"Filme radiográfico periapical", 1},
    {"Babador descartável (pacote)", 0},
    {"Copo descartável (pacote)", 0},
    {"Álcool 70% (litro)", 0},
    {"Papel grau cirúrgico (rolo)", 0},
};

} // namespace

// Names a treatment by the service of its first line, so the treatment must have at least one
// line. The words are tried in list order with a case-sensitive contains, and the first match
// wins. Example: a service containing "Coroa" gives "Reabilitação protética", and a service
// matching none of the words gives "Tratamento clínico".
QString treatmentName(const Treatment &treatment)
{
    const QString service = ClinicPlan::priceList()[treatment.lines.first().service].service;
    static const QList<QPair<QString, QString>> kinds{
        {"canal", "Tratamento endodôntico"},    {"Pino", "Tratamento endodôntico"},     {"ortod", "Tratamento ortodôntico"},
        {"Aparelho", "Tratamento ortodôntico"}, {"Implante", "Implante dentário"},      {"Enxerto", "Implante dentário"},
        {"Prótese", "Reabilitação protética"},  {"Coroa", "Reabilitação protética"},    {"Faceta", "Estética dental"},
        {"Clareamento", "Clareamento dental"},  {"Raspagem", "Tratamento periodontal"}, {"Gengivo", "Tratamento periodontal"},
        {"Extração", "Cirurgia oral"},          {"Toxina", "Harmonização orofacial"},   {"bruxismo", "Tratamento de bruxismo"},
    };
    for (const auto &[word, name] : kinds)
        if (service.contains(word))
            return name;
    return QStringLiteral("Tratamento clínico");
}

// Fills the `dados` row only where its Nome is NULL or empty, so a clinic that already has a name
// is left untouched. In that case done reports 0 rows.
bool writeClinicData(WriteContext &context)
{
    Random random(context.plan.seed(), StreamClinic);
    const City &city = clinicCity();
    QSqlQuery q(context.db);
    q.prepare(QStringLiteral("UPDATE `dados` SET `Nome` = ?, `Endereco` = ?, `Bairro` = ?, `Complemento` = ?, `Cep` = ?, "
                             "`Cidade` = ?, `Uf` = ?, `Telefone` = ?, `Fax` = ?, `Cnpj` = ?, `Ie` = ?, `Site` = ?, `Email` = ?, "
                             "`MunIbge` = ?, `Ans` = ?, `IBGE` = ?, `CNES` = ? WHERE `Nome` IS NULL OR `Nome` = ''"));
    // Elements of a braced list are evaluated left to right, so the random draws happen in column
    // order and repeat for the same seed.
    const QString phone = landline(random, city.ddd);
    // The 17 values are bound in placeholder order; adding a column means adding a placeholder and
    // a value at the same position.
    for (const QVariant &v : QVariantList{
             QStringLiteral("Clínica Odontológica Sorriso Pleno"), QStringLiteral("Avenida Norte-Sul, 1450"),
             QStringLiteral("Cambuí"), QStringLiteral("Sala 804"), cep(random, city, true), city.name, city.uf, phone,
             landline(random, city.ddd), cnpj(random), QString::number(random.between(100000000, 999999999)),
             QStringLiteral("www.sorrisopleno.com.br"), QStringLiteral("contato@sorrisopleno.com.br"), QStringLiteral("3509502"),
             QString(), QStringLiteral("3509502"), QString::number(random.between(1000000, 9999999))})
        q.addBindValue(v);
    if (!q.exec()) {
        context.error = QStringLiteral("dados: %1").arg(q.lastError().text());
        return false;
    }
    context.done(QStringLiteral("dados"), q.numRowsAffected());
    return true;
}

// Writes staff, health plans with their index rows, patients with their plan and specialist links,
// and blocked agenda days, in that order. Each block finishes its writers before the next block
// starts. One Random stream (staff, index 1) supplies the plan addresses.
bool writeRegistry(WriteContext &context)
{
    const ClinicPlan &plan = context.plan;
    Random random(plan.seed(), StreamStaff, 1);
    const City &city = clinicCity();
    {
        BulkWriter w(context.db, Especialistas,
                     columns({"Codigo",     "Nome",           "Registro",   "Especialidade", "Telefone", "Email",
                              "Usuario",    "Senha",          "Nivel",      "Saude",         "Restrito", "Cpf",
                              "AgendaFixa", "Inicio",         "Termino",    "Intervalo",     "Excessao", "Comissao",
                              "Conselho",   "NumeroConselho", "UFConselho", "CBOS"}));
        for (int i = 0; i < plan.staff().size(); ++i) {
            const StaffMember &m = plan.staff()[i];
            // C++17 sequences the operands of a << chain left to right, so the values land in the
            // columns in the listed order. Saude and AgendaFixa both follow the specialist flag.
            // Inicio, Termino and UFConselho are NULL for staff who are not specialists.
            w << plan.code(Especialistas, i) << m.name << orNull(m.registration) << m.speciality << m.phone << m.email << m.login
              << context.passwordHash << m.level << (m.specialist ? 1 : 0) << (m.restricted ? 1 : 0) << m.cpf
              << (m.specialist ? 1 : 0) << (m.specialist ? QVariant(m.start) : QVariant())
              << (m.specialist ? QVariant(m.end) : QVariant()) << orNull(m.interval) << orNull(m.exceptions) << m.commission
              << orNull(m.council) << orNull(m.councilNumber) << (m.specialist ? QVariant(city.uf) : QVariant())
              << orNull(m.cbos);
        }
        if (!close(context, w))
            return false;
    }
    {
        BulkWriter plans(context.db, Convenios,
                         columns({"Codigo", "Nome", "Endereco", "Numero", "Complemento", "Cep", "Cidade", "Uf", "Telefone", "Fax",
                                  "Ramal", "Cnpj", "Ie", "Ans"}));
        BulkWriter indices(context.db, QStringLiteral("indices"), columns({"Codigo", "Convenio", "Indice", "Valor"}));
        qint64 indexRow = 0;
        // Plan 0 gets only a code and a name, and the rest of its columns are NULL. The ternary
        // above draws a random city only for the other plans, so plan 0 consumes no random
        // numbers.
        for (int p = 0; p < plan.plans().size(); ++p) {
            const HealthPlan &hp = plan.plans()[p];
            const City &where = p == 0 ? city : random.pick(cities());
            if (p == 0)
                plans << plan.code(Convenios, p) << hp.name << QVariant() << QVariant() << QVariant() << QVariant() << QVariant()
                      << QVariant() << QVariant() << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
            else
                plans << plan.code(Convenios, p) << hp.name << random.pick(streets())
                      << QString::number(random.between(100, 3000)) << QVariant() << cep(random, where, true) << where.name
                      << where.uf << landline(random, where.ddd) << QVariant() << QVariant() << cnpj(random)
                      << QString::number(random.between(100000000, 999999999)) << hp.ans;
            // indexRow runs across all plans, so the index rows of one plan take their keys right
            // after those of the previous plan.
            for (const auto &[procedure, price] : hp.indices)
                indices << plan.code(QStringLiteral("indices"), indexRow++) << plan.code(Convenios, p) << procedure << price;
        }
        if (!close(context, plans) || !close(context, indices))
            return false;
    }
    {
        BulkWriter patients(
            context.db, Pacientes,
            columns({"Codigo",    "Nome",      "Endereco",    "Numero",    "Bairro", "Complemento", "Cep",    "Cidade",
                     "Uf",        "Telefone",  "Celular",     "Comercial", "Recado", "Email",       "DtNasc", "Sexo",
                     "Indicacao", "Cadastro",  "Alterado",    "Usuario",   "Ativo",  "Rg",          "Cpf",    "Pendente",
                     "Creditos",  "Profissao", "EstadoCivil", "CartaoSus", "Mae"}));
        BulkWriter plansOf(context.db, QStringLiteral("pac_conv"), columns({"Codigo", "Paciente", "Convenio", "Matricula"}));
        BulkWriter specialistsOf(context.db, QStringLiteral("pac_esp"), columns({"Codigo", "Paciente", "Especialista"}));
        qint64 specialistRow = 0;
        for (qint64 i = 0; i < plan.patientCount(); ++i) {
            // Each patient is built from the plan by index on demand, and nothing is kept between
            // loop passes.
            const Patient p = plan.patient(i);
            const qint64 code = plan.code(Pacientes, i);
            patients << code << p.name.full << p.street << p.number << p.district << orNull(p.complement) << p.cep << p.city
                     << p.uf << orNull(p.phone) << orNull(p.mobile) << orNull(p.work) << orNull(p.message) << orNull(p.email)
                     << p.birth << p.sex << orNull(p.referral) << p.registered << orNull(p.changed) << p.registeredBy
                     << (plan.patientActive(i) ? 1 : 0) << p.rg << p.cpf << (plan.patientPending(i) ? 1 : 0) << 0.0
                     << p.profession << p.marital << orNull(p.sus) << p.mother;
            // The patient's pac_conv rows are numbered from the plan's own starting row for i. The
            // pac_esp rows below use a running counter instead.
            qint64 planRow = plan.patientPlanRow(i);
            for (int planIndex : plan.patientPlans(i))
                plansOf << plan.code(QStringLiteral("pac_conv"), planRow++) << code << plan.code(Convenios, planIndex)
                        << plan.membership(i, planIndex);
            for (int s : plan.patientSpecialists(i))
                specialistsOf << plan.code(QStringLiteral("pac_esp"), specialistRow++) << code << plan.code(Especialistas, s);
        }
        if (!close(context, patients) || !close(context, plansOf) || !close(context, specialistsOf))
            return false;
    }
    // Each blocked day is a pair of staff index and date, written with the specialist's key.
    BulkWriter blocked(context.db, QStringLiteral("bloqueio_agenda"), columns({"Codigo", "Especialista", "Data"}));
    qint64 row = 0;
    for (const auto &[specialist, date] : plan.blockedDays())
        blocked << plan.code(QStringLiteral("bloqueio_agenda"), row++) << plan.code(Especialistas, specialist) << date;
    return close(context, blocked);
}

// Writes four groups of tables in order. First the reference lists (prices, cash registers, chart
// of accounts, supplier categories, suppliers, materials), then treatments with their lines,
// instalments and budgets. Then receivables and supplier bills, and last the stock moves. Each
// group draws from its own Random stream, so changing one group does not shift the values of
// another.
bool writeTreatmentsAndFinance(WriteContext &context)
{
    const ClinicPlan &plan = context.plan;
    const QDate today = plan.today();
    {
        BulkWriter prices(context.db, QStringLiteral("servicos_geral"), columns({"Codigo", "Servico", "Valor"}));
        // A service's position in the price list is its key index, and treatment and budget lines
        // refer to it through line.service.
        for (int s = 0; s < ClinicPlan::priceList().size(); ++s)
            prices << plan.code(QStringLiteral("servicos_geral"), s) << ClinicPlan::priceList()[s].service
                   << ClinicPlan::priceList()[s].price;
        BulkWriter registers(context.db, Caixas, columns({"Codigo", "Nome"}));
        for (int c = 0; c < ClinicPlan::cashRegisters().size(); ++c)
            registers << plan.code(Caixas, c) << ClinicPlan::cashRegisters()[c];
        BulkWriter accounts(context.db, QStringLiteral("planocontas"), columns({"Codinterno", "Codigo", "Conta", "Tipo"}));
        static const QPair<int, const char *> chart[] = {
            {1100, "RECEITA DE CONSULTAS"},
            {1200, "RECEITA DE TRATAMENTOS"},
            {1300, "RECEITA DE CONVÊNIOS"},
            {1400, "OUTRAS RECEITAS"},
            {2100, "ALUGUEL"},
            {2200, "ENERGIA ELÉTRICA"},
            {2300, "ÁGUA E ESGOTO"},
            {2400, "TELEFONE E INTERNET"},
            {2500, "MATERIAL ODONTOLÓGICO"},
            {2600, "LABORATÓRIO DE PRÓTESE"},
            {2700, "SALÁRIOS E ENCARGOS"},
            {2800, "IMPOSTOS E TAXAS"},
            {2900, "MANUTENÇÃO DE EQUIPAMENTOS"},
            {3000, "MARKETING"},
            {3100, "SERVIÇOS DE CONTABILIDADE"},
        };
        int a = 0;
        // Accounts numbered below 2000 are income, Entrada; all others are Saída.
        for (const auto &[number, name] : chart)
            accounts << plan.code(QStringLiteral("planocontas"), a++) << number << QString::fromUtf8(name)
                     << (number < 2000 ? QStringLiteral("Entrada") : QStringLiteral("Saída"));
        BulkWriter categories(context.db, QStringLiteral("fornecedor_categorias"), columns({"Codigo", "Categoria"}));
        for (int c = 0; c < int(std::size(supplierCategories)); ++c)
            categories << plan.code(QStringLiteral("fornecedor_categorias"), c) << QString::fromUtf8(supplierCategories[c]);
        BulkWriter supplierRows(context.db, Fornecedores,
                                columns({"Codigo", "Nome", "Endereco", "Bairro", "Complemento", "Cep", "Cidade", "Uf", "Telefone",
                                         "Fax", "Email", "Contato", "Cnpj", "Ie", "Categoria"}));
        // This stream also feeds the materials below, so each material's stock figures depend on
        // every draw made for the suppliers before it.
        Random random(plan.seed(), StreamSupplier);
        for (int s = 0; s < int(std::size(suppliers)); ++s) {
            const City &where = s < 4 ? random.pick(cities()) : clinicCity();
            supplierRows << plan.code(Fornecedores, s) << QString::fromUtf8(suppliers[s].name) << random.pick(streets())
                         << random.pick(districts()) << QVariant() << cep(random, where, true) << where.name << where.uf
                         << landline(random, where.ddd) << QVariant() << QStringLiteral("contato%1@fornecedor.com.br").arg(s + 1)
                         << randomName(random, random.chance(0.5)) << cnpj(random)
                         << QString::number(random.between(100000000, 999999999))
                         << plan.code(QStringLiteral("fornecedor_categorias"), suppliers[s].category);
        }
        BulkWriter materialRows(context.db, QStringLiteral("materiais"),
                                columns({"Codigo", "Nome", "Estoque", "Minimo", "Fornecedor"}));
        for (int m = 0; m < int(std::size(materials)); ++m)
            materialRows << plan.code(QStringLiteral("materiais"), m) << QString::fromUtf8(materials[m].name)
                         << double(random.between(0, 60)) << double(random.between(5, 15))
                         << plan.code(Fornecedores, materials[m].supplier);
        if (!close(context, prices) || !close(context, registers) || !close(context, accounts) || !close(context, categories) ||
            !close(context, supplierRows) || !close(context, materialRows))
            return false;
    }
    {
        BulkWriter treatments(context.db, Tratamentos,
                              columns({"Codigo", "Tratamento", "Inicio", "Termino", "Paciente", "Especialista", "Valor",
                                       "Desconto", "Total", "Finalizado"}));
        BulkWriter lines(context.db, QStringLiteral("tratamento_servicos"),
                         columns({"Codigo", "Tratamento", "Servico", "Quantidade", "Unidade", "Total", "Realizado"}));
        BulkWriter instalments(context.db, QStringLiteral("parcelas"),
                               columns({"Codigo", "Vencimento", "Valor", "Parcela", "Barras", "Pago", "Tratamento"}));
        BulkWriter budgets(context.db, QStringLiteral("orcamentos"),
                           columns({"Codigo", "Paciente", "Especialista", "Tratamento", "Tempo", "Valor", "Parcelas",
                                    "ValorParcela", "Desconto", "Total", "Entrada", "Data", "Validade", "Aprovado"}));
        BulkWriter budgetLines(context.db, QStringLiteral("orcamento_itens"),
                               columns({"Codigo", "Orcamento", "Servico", "Valor", "Qtde", "Total"}));
        Random random(plan.seed(), StreamBudget);
        qint64 budgetRow = 0, budgetLineRow = 0;
        for (qint64 t = 0; t < plan.treatments().size(); ++t) {
            const Treatment &tr = plan.treatments()[t];
            const qint64 code = plan.code(Tratamentos, t);
            const QString name = treatmentName(tr);
            // A treatment counts as finished only when its end date is before today.
            const bool finished = tr.end < today;
            treatments << code << name << tr.start << tr.end << plan.code(Pacientes, tr.patient)
                       << plan.code(Especialistas, tr.specialist) << tr.value.toDouble() << tr.discount.toDouble()
                       << tr.total.toDouble() << (finished ? 1 : 0);
            for (int l = 0; l < tr.lines.size(); ++l) {
                const TreatmentLine &line = tr.lines[l];
                const Money unit = Money::fromDouble(ClinicPlan::priceList()[line.service].price);
                const bool done = finished || tr.start.addDays(qint64(l + 1) * tr.start.daysTo(tr.end) / tr.lines.size()) < today;
                lines << plan.code(QStringLiteral("tratamento_servicos"), tr.firstLine + l) << code
                      << plan.code(QStringLiteral("servicos_geral"), line.service) << double(line.quantity) << unit.toDouble()
                      << (unit * line.quantity).toDouble() << (done ? 1 : 0);
            }
            // Instalment keys start at the treatment's firstInstalment. Each instalment is
            // labelled k/n, such as "3/5", and carries the same value, tr.instalmentValue.
            for (int k = 1; k <= tr.instalments; ++k) {
                const qint64 index = tr.firstInstalment + k - 1;
                const Instalment inst = plan.instalment(index);
                instalments << plan.code(QStringLiteral("parcelas"), index) << inst.due << tr.instalmentValue.toDouble()
                            << QStringLiteral("%1/%2").arg(k).arg(tr.instalments) << instalmentBarcode(code, k, inst.due)
                            << (inst.paid ? 1 : 0) << code;
            }
            // Most treatments come from an approved budget; some budgets are never approved.
            const int budgetCount = (tr.fromBudget ? 1 : 0) + (random.chance(0.5) ? 1 : 0);
            // budgetCount is 0, 1 or 2. Only the first budget of a treatment marked fromBudget is
            // approved. Example: fromBudget with the coin flip true gives an approved budget at b
            // = 0 and an unapproved one at b = 1.
            for (int b = 0; b < budgetCount; ++b) {
                const bool approved = tr.fromBudget && b == 0;
                // A budget is dated 1 to 20 days before the treatment starts, but never before the
                // history start, and its validity runs 30 days from that date.
                const QDate date = std::max(plan.historyStart(), tr.start.addDays(-random.between(1, 20)));
                // Tempo is half the instalment count in months, at least 1: 5 instalments give "2
                // meses". Entrada is always 0.
                budgets << plan.code(QStringLiteral("orcamentos"), budgetRow) << plan.code(Pacientes, tr.patient)
                        << plan.code(Especialistas, tr.specialist) << name
                        << QStringLiteral("%1 meses").arg(std::max(1, tr.instalments / 2)) << tr.value.toDouble()
                        << double(tr.instalments) << tr.instalmentValue.toDouble() << tr.discount.toDouble()
                        << tr.total.toDouble() << 0.0 << date << date.addDays(30) << (approved ? 1 : 0);
                // Every budget repeats all the treatment's lines, priced from the price list.
                for (const TreatmentLine &line : tr.lines) {
                    const Money unit = Money::fromDouble(ClinicPlan::priceList()[line.service].price);
                    budgetLines << plan.code(QStringLiteral("orcamento_itens"), budgetLineRow++)
                                << plan.code(QStringLiteral("orcamentos"), budgetRow)
                                << plan.code(QStringLiteral("servicos_geral"), line.service) << unit.toDouble()
                                << double(line.quantity) << (unit * line.quantity).toDouble();
                }
                // budgetRow moves on only after the lines, so every line points at the budget
                // written just before it.
                ++budgetRow;
            }
        }
        if (!close(context, treatments) || !close(context, lines) || !close(context, instalments) || !close(context, budgets) ||
            !close(context, budgetLines))
            return false;
    }
    {
        // Receivables: series of monthly amounts owed by patients, by the series rule of the program.
        static const QList<QString> kinds{"Cartão de Crédito",   "Cartão de Débito",  "Cheque a vista",
                                          "Cheque de terceiros", "Cheque pré-datado", "Dinheiro"};
        // The bank is picked only for cheque kinds.
        static const QList<QString> banks{"Banco do Brasil", "Caixa Econômica Federal", "Itaú", "Bradesco", "Santander"};
        BulkWriter receivables(
            context.db, QStringLiteral("receber"),
            columns({"Codigo", "Nome", "Data", "Vencimento", "Valor", "Parcela", "Pago", "Especie", "Aviso", "Descricao", "Conta",
                     "NumeroCheque", "Agencia", "NomeCorrentista", "Banco", "Especialista"}));
        Random random(plan.seed(), StreamReceivable);
        const qint64 total = plan.options().scale.receivables;
        const int days = plan.historyDays();
        qint64 row = 0;
        // Rows come in series of 1 to 6, and the last series is cut to what is left. Example:
        // total 10, row 8 and a draw of 5 give a series of 2.
        while (row < total) {
            const int count = int(std::min<qint64>(total - row, random.between(1, 6)));
            // Issue dates are spread evenly over the history by row position. Example: 730 days
            // and 1000 rows put row 500 on day 365.
            const QDate issued = plan.historyStart().addDays((row * days) / total);
            // The debtor is one of the patients registered by the issue date. With none registered
            // the bound becomes 1, which always picks patient 0.
            const qint64 patient = random.below(std::max<qint64>(1, plan.patientsRegisteredBy(issued)));
            const QString debtor = personName(patient, 0).full;
            const QString kind = random.pick(kinds);
            const bool cheque = kind.startsWith(QLatin1String("Cheque"));
            const int dueDay = int(random.between(1, 28));
            const double value = double(random.between(50, 800));
            // Takes the first of the patient's specialists, so that list must not be empty for any
            // patient picked here.
            const int specialist = plan.patientSpecialists(patient).first();
            for (int k = 1; k <= count; ++k, ++row) {
                // The series starts one month after the issue date, on a day from 1 to 28, and
                // instalmentDueDate gives the k-th date of that series.
                const QDate due = instalmentDueDate(dueDay, issued.addMonths(1), k);
                // An instalment is paid only when its due date is past, and then with an 85%
                // chance. The cheque number, agency, account holder and bank are filled, and drawn
                // from the stream, only for cheque kinds.
                receivables << plan.code(QStringLiteral("receber"), row) << debtor << issued << due << value
                            << QStringLiteral("%1/%2").arg(k).arg(count) << (due < today && random.chance(0.85) ? 1 : 0) << kind
                            << (random.chance(0.5) ? 1 : 0) << QStringLiteral("acordo de pagamento")
                            << (cheque ? QVariant(QString::number(random.between(10000, 99999))) : QVariant())
                            << (cheque ? QVariant(QString::number(random.between(100000, 999999))) : QVariant())
                            << (cheque ? QVariant(QString::number(random.between(1000, 9999))) : QVariant())
                            << (cheque ? QVariant(debtor) : QVariant()) << (cheque ? QVariant(random.pick(banks)) : QVariant())
                            << plan.code(Especialistas, specialist);
            }
        }
        if (!close(context, receivables))
            return false;
    }
    {
        BulkWriter bills(
            context.db, QStringLiteral("fornecedor_pagamentos"),
            columns({"Codigo", "Fornecedor", "Descricao", "Valor", "Parcela", "Pago", "Vencimento", "Data", "Aviso"}));
        // Index 1 keeps these draws apart from the supplier rows, which use the same stream number
        // at index 0.
        Random random(plan.seed(), StreamSupplier, 1);
        const qint64 total = plan.options().scale.supplierBills;
        // Issue dates run from 30 days before the history start to about 30 days after
        // historyStart plus historyDays.
        const int days = plan.historyDays() + 60;
        qint64 row = 0;
        while (row < total) {
            const int supplier = int(random.below(std::size(suppliers)));
            // A bill has 1 instalment with weight 70, 2 with weight 10, or 3 with weight 20, cut
            // to the rows left.
            const int count = int(std::min<qint64>(total - row, random.weighted({70, 10, 20}) + 1));
            const QDate issued = plan.historyStart().addDays((row * days) / total - 30);
            const int dueDay = int(random.between(5, 25));
            // Drawn in cents, so the value lies between 150.00 and 4000.00.
            const double value = double(random.between(15000, 400000)) / 100;
            const QString invoice = QStringLiteral("NF %1").arg(random.between(1000, 99999));
            for (int k = 1; k <= count; ++k, ++row) {
                const QDate due = instalmentDueDate(dueDay, issued.addMonths(1), k);
                bills << plan.code(QStringLiteral("fornecedor_pagamentos"), row) << plan.code(Fornecedores, supplier) << invoice
                      << value << QStringLiteral("%1/%2").arg(k).arg(count) << (due < today && random.chance(0.95) ? 1 : 0) << due
                      << issued << 1;
            }
        }
        if (!close(context, bills))
            return false;
    }
    // One row per move, with dates spread evenly over the history. The time lies between 08:00 and
    // 18:00, and the user is the name of a staff member from plan.specialists().
    BulkWriter stock(context.db, QStringLiteral("estoque"),
                     columns({"Codigo", "Material", "Quantidade", "Data", "Hora", "Usuario"}));
    Random random(plan.seed(), StreamStock);
    const qint64 total = plan.options().scale.stockMoves;
    const QList<int> takers = plan.specialists();
    for (qint64 row = 0; row < total; ++row) {
        const QDate date = plan.historyStart().addDays((row * plan.historyDays()) / total);
        stock << plan.code(QStringLiteral("estoque"), row)
              << plan.code(QStringLiteral("materiais"), random.below(std::size(materials))) << double(random.between(1, 5))
              << date << QTime(8, 0).addSecs(int(random.between(0, 36000)))
              << plan.staff()[takers[random.below(takers.size())]].name;
    }
    return close(context, stock);
}

// Writes agenda rows [firstRow, lastRow), so the pieces run on separate threads together cover
// every row exactly once. Each row is rebuilt from the plan by its index alone.
bool writeAgenda(WriteContext &context, qint64 firstRow, qint64 lastRow)
{
    const ClinicPlan &plan = context.plan;
    BulkWriter w(context.db, QStringLiteral("agenda"),
                 columns({"Codigo", "Especialista", "Data", "Hora", "Convenio", "Paciente", "Sala", "Retorno", "RetornoData",
                          "Status", "Matricula", "Telefone"}));
    const QString freeStatus = QStringLiteral("aguardando chegada");
    for (qint64 row = firstRow; row < lastRow; ++row) {
        const AgendaRow a = plan.agendaRow(row);
        w << plan.code(QStringLiteral("agenda"), row) << plan.code(Especialistas, a.specialist) << a.date << a.time;
        // The eight values after Hora fill Convenio through Telefone, in the same order as for a
        // booked slot.
        if (a.patient < 0) {
            // a free slot, as the agenda generates it: plan code 1, empty patient
            w << 1 << QStringLiteral("") << QVariant() << 0 << QVariant() << freeStatus << QVariant() << QVariant();
            continue;
        }
        const QList<int> plans = plan.patientPlans(a.patient);
        // A visit is billed to the patient's first plan. When the patient has no plan, plan index
        // 0 is used and Matricula is NULL.
        const int planIndex = plans.isEmpty() ? 0 : plans.first();
        const Patient p = plan.patient(a.patient);
        // Telefone is the mobile number, or the phone when there is no mobile, and NULL when both
        // are empty.
        w << plan.code(Convenios, planIndex) << p.name.full << plan.staff()[a.specialist].room << (a.returnVisit ? 1 : 0)
          << orNull(a.returnDate) << a.status << (plans.isEmpty() ? QVariant() : QVariant(plan.membership(a.patient, planIndex)))
          << orNull(p.mobile.isEmpty() ? p.phone : p.mobile);
    }
    return close(context, w);
}

// Writes cash-book rows [firstRow, lastRow). A negative specialist or patient index is stored as
// NULL, and Credito is always 0.
bool writeCashBook(WriteContext &context, qint64 firstRow, qint64 lastRow)
{
    const ClinicPlan &plan = context.plan;
    BulkWriter w(context.db, QStringLiteral("financeiro"),
                 columns({"Codigo", "Descricao", "Valor", "Entrada", "Data", "Especialista", "Paciente", "Comissao", "Credito",
                          "Hora", "FormaPagamento", "Usuario", "Caixa"}));
    for (qint64 row = firstRow; row < lastRow; ++row) {
        const CashEntry e = plan.cashEntry(row);
        w << plan.code(QStringLiteral("financeiro"), row) << e.description << e.value.toDouble() << (e.income ? 1 : 0) << e.date
          << (e.specialist >= 0 ? QVariant(plan.code(Especialistas, e.specialist)) : QVariant())
          << (e.patient >= 0 ? QVariant(plan.code(Pacientes, e.patient)) : QVariant()) << e.commission << 0 << e.time
          << e.paymentForm << plan.staff()[e.user].name << plan.code(Caixas, e.cashRegister);
    }
    return close(context, w);
}

// Writes the log lines of days [firstDay, lastDay). For each day the plan gives the range of log
// rows and the ranges of agenda rows, cash rows, starting treatments and paid instalments that the
// lines may refer to.
bool writeLog(WriteContext &context, int firstDay, int lastDay)
{
    const ClinicPlan &plan = context.plan;
    BulkWriter w(context.db, QStringLiteral("log"),
                 columns({"Codigo", "Usuario", "Data", "Hora", "Tabela", "Operacao", "Referencia", "Campo1", "Campo2"}));
    const QList<int> reception = plan.users();
    const QString save = QStringLiteral("salvar");
    const QString removal = QStringLiteral("exclusão");
    for (int day = firstDay; day < lastDay; ++day) {
        const QDate date = plan.historyStart().addDays(day);
        const auto [first, last] = plan.logRowsOfDay(day);
        const auto agenda = plan.agendaRowsOn(date);
        const auto cash = plan.cashRowsOn(date);
        const auto started = plan.treatmentsStartingOn(date);
        const QVector<qint64> &paid = plan.paymentsOfDay(day);
        // The difference between these two counts is the number of patients registered on this
        // day; day 0 counts from 0.
        const qint64 registeredBefore = day == 0 ? 0 : plan.patientsRegisteredBy(date.addDays(-1));
        const qint64 registered = plan.patientsRegisteredBy(date);
        // At least 1, so the divisions below never divide by zero on a day without lines.
        const qint64 inDay = std::max<qint64>(1, last - first);
        for (qint64 row = first; row < last; ++row) {
            // A fresh stream per row index makes every log line the same however the days are
            // split among threads.
            Random random(plan.seed(), StreamLog, std::uint64_t(row));
            const int seconds = int((row - first) * 41400 / inDay) + int(random.below(std::max<qint64>(1, 41400 / inDay)));
            QString user, table, operation = save, reference, field1, field2;
            // Kinds 0 to 4 are agenda, cash book, new patient, instalment and treatment, weighted
            // 55:20:10:10:5. Kind 5, any known patient, is reached only by the fallbacks below.
            int kind = random.weighted({55, 20, 10, 10, 5});
            // a kind with nothing on this day falls back to the agenda, then the cash book, then a patient
            if ((kind == 2 && registered == registeredBefore) || (kind == 4 && started.first == started.second))
                kind = 0;
            // An instalment line needs a treatment starting today or a payment made today.
            if (kind == 3 && started.first == started.second && paid.isEmpty())
                kind = 0;
            if (kind == 0 && agenda.first == agenda.second)
                kind = 1;
            // After this chain the chosen kind always has rows to pick from. Kind 5 needs none,
            // because it picks among all patients registered so far and uses index 0 when there
            // are none.
            if (kind == 1 && cash.first == cash.second)
                kind = 5;
            switch (kind) {
            case 0: {
                const qint64 r = agenda.first + random.below(agenda.second - agenda.first);
                const AgendaRow a = plan.agendaRow(r);
                // Agenda lines are written by one of the plan's users.
                user = plan.staff()[reception[random.below(reception.size())]].name;
                table = QStringLiteral("TblAgenda");
                // 2% of agenda lines record a removal instead of a save.
                if (random.chance(0.02))
                    operation = removal;
                reference = QString::number(plan.code(QStringLiteral("agenda"), r));
                field1 = numberText(double(plan.code(Especialistas, a.specialist)));
                field2 = dateText(a.date);
                break;
            }
            case 1: {
                const qint64 r = cash.first + random.below(cash.second - cash.first);
                const CashEntry e = plan.cashEntry(r);
                user = plan.staff()[e.user].name;
                table = QStringLiteral("TblFinanceiro");
                reference = QString::number(plan.code(QStringLiteral("financeiro"), r));
                field1 = e.description;
                field2 = numberText(e.value.toDouble());
                break;
            }
            case 2:
            case 5: {
                // Kind 2 picks a patient registered on this day, credited to whoever registered
                // them; kind 5 picks any patient registered so far.
                const qint64 i = kind == 2 ? registeredBefore + random.below(registered - registeredBefore)
                                           : random.below(std::max<qint64>(1, registered));
                const Patient p = plan.patient(i);
                user = kind == 2 ? p.registeredBy : plan.staff()[reception[random.below(reception.size())]].name;
                table = QStringLiteral("TblPacientes");
                reference = QString::number(plan.code(Pacientes, i));
                field1 = p.name.full;
                field2 = p.street;
                break;
            }
            case 3: {
                // an instalment: generated with a treatment that starts today, or paid today
                qint64 index;
                // When both sources exist, a treatment starting today and a payment made today are
                // each chosen half the time.
                if (started.first != started.second && (paid.isEmpty() || random.chance(0.5))) {
                    const Treatment &t = plan.treatments()[started.first + random.below(started.second - started.first)];
                    index = t.firstInstalment + random.below(t.instalments);
                } else {
                    index = paid[random.below(paid.size())];
                }
                const Instalment inst = plan.instalment(index);
                user = plan.staff()[inst.user].name;
                table = QStringLiteral("TblParcelas");
                reference = QString::number(plan.code(QStringLiteral("parcelas"), index));
                field1 = dateText(inst.due);
                field2 = numberText(plan.treatments()[inst.treatment].instalmentValue.toDouble());
                break;
            }
            // Kind 4: the fallbacks above guarantee that some treatment starts on this day.
            default: {
                const qint64 t = started.first + random.below(started.second - started.first);
                const Treatment &tr = plan.treatments()[t];
                user = plan.staff()[tr.specialist].name;
                table = QStringLiteral("TblTratamentos");
                reference = QString::number(plan.code(Tratamentos, t));
                field1 = treatmentName(tr);
                field2 = dateText(tr.start);
                break;
            }
            }
            // Both text fields are cut to 255 characters before writing.
            w << plan.code(QStringLiteral("log"), row) << user << date << QTime(7, 30).addSecs(seconds) << table << operation
              << reference << field1.left(255) << field2.left(255);
        }
    }
    return close(context, w);
}

} // namespace quelvara::seed

namespace quelvara::seed {

namespace {

// A plain text as RTF: paragraphs by line, characters outside ASCII as Windows-1252 escapes.
QString plainRtf(const QString &text)
{
    QString body;
    for (const QChar c : text) {
        // A newline becomes \par, and backslashes and braces are escaped. Characters from 128 to
        // 255 are written as \' with their code in two hex digits, so á becomes \'e1, and anything
        // above 255 is written as the code of '?'.
        if (c == u'\n')
            body += QStringLiteral("\\par\n");
        else if (c == u'\\' || c == u'{' || c == u'}')
            body += u'\\' + QString(c);
        else if (c.unicode() < 128)
            body += c;
        else
            body += QStringLiteral("\\'%1").arg(int(c.unicode() < 256 ? c.unicode() : u'?'), 2, 16, QLatin1Char('0'));
    }
    // The header declares code page 1252 and a single Verdana font at \fs20, which is 10 points
    // because RTF sizes are in half points.
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Verdana;}}\\f0\\fs20 ") + body +
           QStringLiteral("\\par\n}");
}

// Inserts each key and value pair only when no row of the table already has that key, so running
// it again adds nothing. The key is bound twice, once for the insert and once for the NOT EXISTS
// test.
bool insertMissing(WriteContext &context, const QString &table, const QString &keyColumn, const QString &valueColumn,
                   const QList<QPair<QString, QString>> &rows)
{
    QSqlQuery q(context.db);
    // Table and column names go into the statement as text, and only the values are bound.
    q.prepare(QStringLiteral("INSERT INTO `%1` (`%2`, `%3`) SELECT ?, ? FROM DUAL WHERE NOT EXISTS "
                             "(SELECT 1 FROM `%1` WHERE `%2` = ?)")
                  .arg(table, keyColumn, valueColumn));
    qint64 written = 0;
    for (const auto &[key, value] : rows) {
        q.addBindValue(key);
        q.addBindValue(value);
        q.addBindValue(key);
        if (!q.exec()) {
            context.error = QStringLiteral("%1: %2").arg(table, q.lastError().text());
            return false;
        }
        // Counts only the rows actually inserted, so done reports 0 for a table whose keys were
        // all present already.
        written += q.numRowsAffected();
    }
    context.done(table, written);
    return true;
}

} // namespace

// Fills four reference tables in order (cid, servicos, modelos, resultados_modelos) and stops at
// the first one that fails. Every key already present is left as it is.
bool writeDocumentTemplates(WriteContext &context)
{
    const QList<QPair<QString, QString>> codes{
        {QStringLiteral("K00.0"), QStringLiteral("Anodontia")},
        {QStringLiteral("K01.1"), QStringLiteral("Dentes impactados")},
        {QStringLiteral("K02.1"), QStringLiteral("Cáries da dentina")},
        {QStringLiteral("K02.9"), QStringLiteral("Cárie dentária, sem outra especificação")},
        {QStringLiteral("K03.0"), QStringLiteral("Atrito dentário excessivo")},
        {QStringLiteral("K04.0"), QStringLiteral("Pulpite")},
        {QStringLiteral("K04.7"), QStringLiteral("Abscesso periapical sem fístula")},
        {QStringLiteral("K05.0"), QStringLiteral("Gengivite aguda")},
        {QStringLiteral("K05.1"), QStringLiteral("Gengivite crônica")},
        {QStringLiteral("K05.3"), QStringLiteral("Periodontite crônica")},
        {QStringLiteral("K07.3"), QStringLiteral("Anomalias da posição dos dentes")},
        {QStringLiteral("K08.1"),
         QStringLiteral("Perda de dentes devida a acidente, extração ou a doença periodontal localizada")},
        {QStringLiteral("K12.0"), QStringLiteral("Aftas bucais recidivantes")},
        {QStringLiteral("Z01.2"), QStringLiteral("Exame dentário")},
    };
    // The contract text is stored as RTF through plainRtf, while the result templates below are
    // stored as plain text with newlines.
    const QList<QPair<QString, QString>> contracts{
        {QStringLiteral("Tratamento odontológico"),
         plainRtf(QStringLiteral("CLÁUSULA PRIMEIRA - DO OBJETO\n"
                                 "O presente contrato tem por objeto a prestação de serviços odontológicos ao CONTRATANTE, "
                                 "conforme o plano de tratamento aprovado.\n\n"
                                 "CLÁUSULA SEGUNDA - DO PAGAMENTO\n"
                                 "O CONTRATANTE pagará o valor total na forma e nos vencimentos indicados neste instrumento.\n\n"
                                 "CLÁUSULA TERCEIRA - DAS FALTAS\n"
                                 "As consultas não desmarcadas com 24 horas de antecedência poderão ser cobradas.\n\n"
                                 "CLÁUSULA QUARTA - DO FORO\n"
                                 "Fica eleito o foro da comarca da CONTRATADA para dirimir as questões deste contrato."))},
    };
    const QList<QPair<QString, QString>> results{
        {QStringLiteral("Hemograma"), QStringLiteral("Hemácias: ____ milhões/mm³\nHemoglobina: ____ g/dL\n"
                                                     "Hematócrito: ____ %\nLeucócitos: ____ /mm³\nPlaquetas: ____ /mm³")},
        {QStringLiteral("Glicemia de jejum"), QStringLiteral("Glicose: ____ mg/dL\nValores de referência: 70 a 99 mg/dL")},
        {QStringLiteral("Coagulograma"), QStringLiteral("Tempo de sangramento: ____ min\nTempo de coagulação: ____ min\n"
                                                        "TP: ____ s\nTTPA: ____ s")},
    };
    // The procedures the dental chart notes on teeth (their value is kept but not used).
    const QList<QPair<QString, QString>> chartServices{
        {QStringLiteral("Restauração em resina"), QStringLiteral("0")},
        {QStringLiteral("Tratamento de canal"), QStringLiteral("0")},
        {QStringLiteral("Extração"), QStringLiteral("0")},
        {QStringLiteral("Coroa de porcelana"), QStringLiteral("0")},
        {QStringLiteral("Implante"), QStringLiteral("0")},
        {QStringLiteral("Selante"), QStringLiteral("0")},
    };
    return insertMissing(context, QStringLiteral("cid"), QStringLiteral("Cid"), QStringLiteral("Doenca"), codes) &&
           insertMissing(context, QStringLiteral("servicos"), QStringLiteral("Servico"), QStringLiteral("Valor"),
                         chartServices) &&
           insertMissing(context, QStringLiteral("modelos"), QStringLiteral("Nome"), QStringLiteral("Modelo"), contracts) &&
           insertMissing(context, QStringLiteral("resultados_modelos"), QStringLiteral("Nome"), QStringLiteral("Conteudo"),
                         results);
}

} // namespace quelvara::seed
