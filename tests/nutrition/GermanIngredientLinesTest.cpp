// German ingredient lines as German recipe files write them (pieces, spoons, packs, plurals,
// compounds, accents, adjectives, units written into the text, lines with no fitting food),
// imported from a Meal-Master file with food matching on into a new standard database, then
// weighed as the nutrient calculation does. Each line names the food it must link to (none
// where the food table has no fitting food) and the band its grams must fall in (or that it
// must stay without grams where no weight can be known). The labelled everyday lines of
// tests/fixtures/nutrition/check-lines.csv go the same way, as CookML and Meal-Master files.
#include "common/AppContext.h"
#include "common/CategoryTestDb.h"
#include "common/CsvRecords.h"
#include "common/GoldenFile.h"
#include "common/ProgramGlobals.h"
#include "database/FoodExtras.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "import/ImportSession.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/IngredientGrams.h"
#include "nutrition/IngredientMatch.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace testing_support;

namespace {

constexpr double kNoGrams = -1; // no weight can be known: the line must stay without grams

struct GermanLine {
    const char *amount;
    const char *unit; // the Meal-Master unit field as German files fill it
    const char *text;
    // The food a cook means ("A|B" when either is what the line says); "" when the food table
    // has none that fits.
    const char *code;
    double low = kNoGrams;
    double high = kNoGrams;
    // Why the program cannot get the line right; such a line counts in the rates only.
    const char *knownMiss = nullptr;
};

// clang-format off
const GermanLine kLines[] = {
    // pieces, counted without a unit
    {"1", "", "Zwiebel", "G480100", 80, 160},
    {"2", "", "Zwiebeln, fein gehackt", "G480100", 160, 320},
    {"1", "", "rote Zwiebel", "G480100", 80, 160},
    {"3", "", "Eier", "E111100", 140, 200},
    {"1", "", "Ei (Größe M)", "E111100", 45, 65},
    {"2", "", "Eigelb", "E112100", 30, 40},
    {"4", "", "Eiweiß", "E113100", 120, 150},
    {"2", "", "Knoblauchzehen", "G490100", 4, 12},
    {"4", "", "Kartoffeln, mittelgroß", "K110100", 500, 1000},
    {"2", "", "Tomaten", "G561100", 160, 300},
    {"1", "", "Paprikaschote, rot", "G543100", 100, 200},
    {"2", "", "Möhren", "G620100", 100, 200},
    {"3", "", "Äpfel", "F110100", 400, 650},
    {"2", "", "reife Bananen", "F503100", 200, 300},
    {"1", "", "Salatgurke", "G520100", 250, 450},
    {"1", "", "Zitrone", "F601100", 50, 120},
    {"4", "", "Hähnchenbrustfilets", "V416100", 400, 700},
    {"2", "", "Brötchen vom Vortag", "B511000", 90, 140},
    // pieces with a unit
    {"1", "Ze", "Knoblauch", "G490100", 2, 6},
    {"2", "St", "Zwiebeln", "G480100", 160, 320},
    {"4", "Sc", "Toastbrot", "B314000", 80, 120},
    {"1", "Ku", "Mozzarella", "M032100", 100, 150},
    // spoons
    {"2", "EL", "Olivenöl", "Q120000", 20, 32},
    {"1", "EL", "Öl", "Q180000", 10, 16},
    {"2", "EL", "Mehl", "C214100", 12, 20},
    {"1", "TL", "Salz", "R111000", 4, 8},
    {"2", "EL", "Zucker", "S111000", 20, 30},
    {"1", "EL", "Butter", "Q630000", 10, 16},
    {"2", "EL", "Tomatenmark", "R160000", 25, 40},
    {"2", "EL", "Zitronensaft", "F601600", 25, 35},
    {"1", "TL", "Senf", "R132000", 4, 7},
    {"2", "EL", "Honig", "S120000", 35, 48},
    {"1", "EL", "Speisestärke", "C446000", 6, 11},
    {"2", "EL", "Essig", "R121000", 25, 35},
    {"3", "EL", "Semmelbrösel", "B821000", 15, 25},
    {"2", "EL", "geriebener Parmesan", "M306400", 8, 14},
    {"1", "TL", "Backpulver", "R421100", 3, 6},
    {"2", "EL", "saure Sahne", "M172500", 20, 35},
    {"1", "Ta", "Reis", "C352000", 90, 140},
    {"1", "TL", "Trockenhefe", "R458000", 3, 5},
    // packs, cups and other kitchen units
    {"1", "Be", "Sahne", "M173800", 180, 220},
    {"1", "Be", "saure Sahne", "M172500", 180, 220},
    {"1", "Be", "Schmand", "M172700", 180, 220},
    {"1", "Be", "Joghurt", "M141300", 140, 160},
    {"1", "Pk", "Vanillezucker", "S114000", 7, 9},
    {"1", "Pk", "Backpulver", "R421100", 13, 17},
    {"1", "Pk", "Puddingpulver Vanille", "R481100", 35, 40},
    {"1", "Wf", "Hefe", "R459000", 40, 44},
    // the tin in the unit field: the tinned food, weighed by its tin
    {"1", "Ds", "Tomaten", "G568900", 380, 420},
    {"1", "Ds", "Tomaten (400 g)", "G568900", 380, 420},
    {"2", "Ds", "Tomaten, gehackt", "G568900", 760, 840},
    {"6", "Bl", "Gelatine", "R468000", 8, 12},
    {"1", "Tf", "Zartbitterschokolade", "S560000", 95, 105},
    {"1", "Pr", "Salz", "R111000", 0.2, 1},
    // units written into the text
    {"1", "", "Becher Sahne", "M173800", 180, 220},
    {"1", "", "Päckchen Vanillezucker", "S114000", 7, 9},
    {"2", "", "Scheiben Toastbrot", "B314000", 40, 60},
    {"1", "", "Prise Zucker", "S111000", 0.2, 1},
    {"1", "", "Dose Tomaten, geschält", "G568900", 380, 420},
    {"1", "", "Würfel Hefe", "R459000", 40, 44},
    // weights and volumes
    {"500", "g", "Kartoffeln, mehligkochend", "K110100", 500, 500},
    {"250", "g", "Mehl", "C214100", 250, 250},
    {"200", "ml", "Sahne", "M173800", 200, 200},
    {"1/4", "l", "Milch", "M111300", 250, 250},
    {"500", "ml", "Milch", "M111300", 500, 500},
    {"50", "g", "Butter", "Q630000", 50, 50},
    {"125", "g", "Zucker", "S111000", 125, 125},
    {"400", "g", "Rinderhackfleisch", "U010100", 400, 400},
    {"500", "g", "gemischtes Hackfleisch", "U050100", 500, 500},
    {"150", "g", "Speck, gewürfelt", "W415000", 150, 150},
    {"200", "g", "Champignons, in Scheiben", "K701100", 200, 200},
    {"300", "g", "Karotten", "G620100", 300, 300},
    {"100", "g", "geriebener Käse", "M300600", 100, 100},
    {"200", "g", "Feta", "M012200", 200, 200},
    {"250", "g", "Magerquark", "M713100", 250, 250},
    {"200", "g", "Crème fraîche", "M176800", 200, 200},
    {"100", "g", "Rosinen", "F840100", 100, 100},
    {"100", "g", "gemahlene Mandeln", "H210100", 100, 100},
    {"100", "g", "Walnusskerne, gehackt", "H120100", 100, 100},
    {"250", "g", "Spaghetti", "E401000", 250, 250},
    {"500", "g", "Erdbeeren", "F301100", 500, 500},
    {"1", "kg", "Rindfleisch zum Schmoren", "U201000", 1000, 1000},
    {"1", "l", "Wasser", "N110000", 1000, 1000},
    {"1", "TL", "Instant-Gemüsebrühe", "R821000", 2, 8},
    // herbs and spices: a bunch weighs as sold
    {"1", "Bd", "Petersilie", "G250100", 20, 60},
    {"1", "Bd", "Schnittlauch", "G081100", 20, 60},
    {"", "", "Salz", "R111000", kNoGrams, kNoGrams},
    {"", "", "Pfeffer, frisch gemahlen", "R258100", kNoGrams, kNoGrams},
    {"", "", "Salz und Pfeffer", "R111000|R258100", kNoGrams, kNoGrams},
    // lines with no fitting food: they stay unlinked
    {"1", "Zw", "Rosmarin", "", kNoGrams, kNoGrams},
    {"1", "", "Zweig Rosmarin", "", kNoGrams, kNoGrams},
    {"1", "Pr", "Muskatnuss, gerieben", "", kNoGrams, kNoGrams},
    {"1", "TL", "Paprikapulver, edelsüß", "", kNoGrams, kNoGrams},
    {"1/2", "TL", "Zimt", "", kNoGrams, kNoGrams},
    {"2", "", "Lorbeerblätter", "", kNoGrams, kNoGrams},
    {"1", "TL", "getrockneter Oregano", "", kNoGrams, kNoGrams},
    {"1", "", "Vanilleschote", "", kNoGrams, kNoGrams},
    {"500", "ml", "Gemüsebrühe", "X416243", 500, 500},
    {"", "", "Backpapier", "", kNoGrams, kNoGrams},
    {"", "", "Fett für die Form", "", kNoGrams, kNoGrams},
    {"1", "", "Saft einer Limette", "F602600", kNoGrams, kNoGrams, "the juice of a piece is not in the data"},
    // a second set, written before the matching was tuned on it
    {"1", "", "kleine Dose Mais", "G570902", 140, 300},
    {"200", "g", "Schlagsahne", "M173800", 200, 200},
    {"100", "ml", "trockener Weißwein", "P210000", 100, 100},
    {"2", "EL", "Rapsöl", "Q180000", 20, 32},
    {"1", "EL", "Sonnenblumenöl", "Q320000", 10, 16},
    {"2", "", "Frühlingszwiebeln", "G482100", 20, 50},
    {"1", "Bd", "Frühlingszwiebeln", "G482100", 80, 160},
    {"1", "", "Knolle Sellerie", "G660100", 400, 1000},
    {"1", "", "Kohlrabi", "G331100", 200, 450},
    {"500", "g", "Brokkoli", "G312100", 500, 500},
    {"1", "", "Zucchini", "G582100", 150, 350},
    {"1", "", "Aubergine", "G510100", 250, 500, "the data weighs a large US eggplant"},
    {"250", "g", "Cocktailtomaten", "G561100", 250, 250},
    {"1", "Gl", "Sauerkraut", "G345902|G345100", 350, 700},
    {"200", "g", "Frischkäse", "M710800|M820600", 200, 200},
    {"100", "g", "Butter, weich", "Q630000", 100, 100},
    {"75", "g", "Puderzucker", "S111100", 75, 75},
    {"200", "g", "brauner Zucker", "S112000", 200, 200},
    {"1", "Pr", "Cayennepfeffer", "", kNoGrams, kNoGrams},
    {"1", "TL", "Kreuzkümmel", "", kNoGrams, kNoGrams},
    {"1", "EL", "Currypulver", "", kNoGrams, kNoGrams},
    {"2", "EL", "Sojasauce", "R143000", 28, 40},
    {"1", "EL", "Ketchup", "R141100", 12, 20},
    {"3", "EL", "Mayonnaise", "Q991000", 35, 50},
    {"200", "g", "Naturjoghurt", "M141300", 200, 200},
    {"400", "ml", "Kokosmilch", "H154000", 400, 400},
    {"250", "g", "Lachsfilet", "T410100", 250, 250},
    {"4", "", "Schweineschnitzel", "U541100", 480, 800, "no weight per piece in the data"},
    {"1", "", "Hähnchen (ca. 1,2 kg)", "V414100", 1000, 1400},
    {"200", "g", "gekochter Schinken", "W424000", 200, 200},
    {"100", "g", "Salami", "W140000", 100, 100},
    {"4", "Sc", "Gouda", "M402600", 60, 120, "no weight of a slice of Gouda in the data"},
    {"150", "g", "Bergkäse, gerieben", "M302600", 150, 150},
    {"2", "", "Eier, hart gekocht", "E111132", 90, 130, "no synonym names the boiled egg"},
    {"3", "EL", "Milch", "M111300", 40, 50},
    {"1", "EL", "Kakaopulver", "S711000", 4, 8},
    {"100", "g", "Haferflocken", "C133000", 100, 100},
    {"50", "g", "Haselnüsse, gemahlen", "H130400", 50, 50},
    {"2", "EL", "Pinienkerne", "H320100", 11, 23, "no spoon weight in the data: a spoon counts as 15 ml"},
    {"1", "", "Dose Kichererbsen", "H720902", 240, 400},
    {"200", "g", "rote Linsen", "H730000", 200, 200},
    {"300", "g", "Basmatireis", "C352000", 300, 300},
    {"500", "g", "Bandnudeln", "E432000", 500, 500},
    {"1", "Pk", "Blätterteig", "D072000", 250, 300},
    {"250", "g", "Mascarpone", "M7A6800", 250, 250},
    {"4", "cl", "Amaretto", "", kNoGrams, kNoGrams},
    {"2", "Ta", "starker Kaffee", "N410100", 250, 350},
    {"1", "", "unbehandelte Zitrone", "F601100", 50, 120},
    {"500", "g", "Himbeeren (TK)", "F302100", 500, 500},
    {"1", "", "Mango", "F516100", 200, 450},
    {"2", "", "Birnen", "F130100", 250, 450},
    {"1", "", "Orange", "F603100", 130, 250},
    {"100", "g", "Zartbitterkuvertüre", "S671000", 100, 100},
    {"1", "Pk", "Sahnesteif", "R434000", 7, 9, "no synonym names it"},
    {"2", "Pk", "Vanillinzucker", "R452000", 14, 18},
    {"", "", "Öl zum Braten", "Q180000", kNoGrams, kNoGrams},
    {"", "", "Butter für die Form", "Q630000", kNoGrams, kNoGrams},
    {"", "", "Salz, Pfeffer aus der Mühle", "R111000|R258100", kNoGrams, kNoGrams},
    {"", "", "etwas Zitronensaft", "F601600", kNoGrams, kNoGrams},
    {"1", "", "Prise Cayennepfeffer", "", kNoGrams, kNoGrams},
    {"3", "", "mittelgroße Kartoffeln", "K110100", 300, 700},
    {"1", "", "große Zwiebel", "G480100", 95, 250},
    {"2", "", "kleine Zwiebeln", "G480100", 90, 190},
    {"1", "", "Stange Lauch", "G470100", 80, 300},
    {"1", "", "Kopf Blumenkohl", "G311100", 500, 1000},
    {"1", "", "Kopfsalat", "G105100", 250, 500, "the data weighs a small US head"},
    {"200", "g", "TK-Erbsen", "G760200", 200, 200},
    {"1", "EL", "gehackte Petersilie", "G250100", 2, 6},
    {"2", "EL", "Schnittlauchröllchen", "G081100", 4, 8},
    {"100", "g", "durchwachsener Speck", "W415000", 100, 100},
    {"3", "", "Stangen Staudensellerie", "G220100", 90, 200},
    // a third set: Austrian and Swiss words, spellings without umlauts, baking
    {"500", "g", "Topfen", "M713100|M713200|M713300|M713500|M713700", 500, 500},
    {"2", "", "Paradeiser", "G561100", 160, 300},
    {"1", "kg", "Erdäpfel", "K110100|K120100", 1000, 1000},
    {"1/8", "l", "Schlagobers", "M173800", 125, 125},
    {"250", "g", "Karfiol", "G311100", 250, 250},
    {"1", "", "Semmel", "B511000", 40, 80},
    {"2", "EL", "Kristallzucker", "S111000", 20, 30},
    {"200", "g", "Faschiertes", "U050100", 200, 200},
    {"3", "", "Moehren", "G620100", 120, 300},
    {"2", "EL", "Oel", "Q180000", 20, 32},
    {"1", "Pr", "Kraeutersalz", "R115000", 0.2, 1},
    {"200", "g", "Weizenmehl Type 550", "C214200", 200, 200},
    {"1", "", "Pck. Backpulver", "R421100", 13, 17},
    {"2", "", "Pkt. Vanillezucker", "S114000", 14, 18},
    {"1", "", "Msp. Backpulver", "R421100", 0.2, 1.5},
    {"1", "TL", "Zucker", "S111000", 3, 6},
    {"1", "EL", "Mehl zum Bestäuben", "C214100", 6, 12},
    {"4", "", "Eier Gr. M", "E111100", 180, 260},
    {"1", "", "Eigelb zum Bestreichen", "E112100", 12, 25},
    {"200", "g", "weiche Butter", "Q630000", 200, 200},
    {"100", "g", "gehackte Haselnüsse", "H130100", 100, 100},
    {"50", "g", "Kokosraspeln", "H150400", 50, 50, "no synonym names it"},
    {"1", "", "Becher Schlagsahne (200 g)", "M173800", 180, 220},
    {"1", "", "Becher Crème fraîche", "M176800", 130, 220},
    {"2", "EL", "Creme fraiche", "M176800", 20, 40},
    {"1", "", "Dose Pfirsiche", "F203902", 230, 500, "no synonym names tinned peaches"},
    {"1", "", "Glas Gewürzgurken", "G520802", 300, 700},
    {"300", "g", "Schweinefilet", "U611100", 300, 300},
    {"4", "", "Rinderrouladen", "U163100", 500, 900, "no synonym names the raw roulade"},
    {"1", "EL", "Dijon-Senf", "R133000", 12, 18},
    {"1", "Bd", "Suppengrün", "G093100", 350, 600},
    {"750", "g", "festkochende Kartoffeln", "K110100|K120100", 750, 750},
    {"1", "", "rote Paprika", "G543100", 100, 200},
    {"1", "", "gelbe Paprikaschote", "G542100", 120, 250},
    {"2", "", "Knoblauchzehen, gepresst", "G490100", 4, 12},
    {"1", "", "Stück Ingwer (ca. 2 cm)", "R211200", 5, 20},
    {"1", "TL", "Honig", "S120000", 6, 8},
    {"2", "cl", "Rum", "P741000", 20, 20},
    {"1", "", "Schuss Milch", "M111300", kNoGrams, kNoGrams},
    {"100", "g", "Speckwürfel", "W415000", 100, 100},
    {"3", "", "Scheiben Kochschinken", "W424000", 45, 90},
    {"200", "g", "Erbsen (TK)", "G760200", 200, 200},
    {"400", "g", "Blattspinat", "G211100|G211200", 400, 400},
    // a fourth set: weights written into the line, sizes, small pieces, packs, heaped and level
    // spoons, cups of dry foods, dried foods, hyphens, broths, spellings without umlauts
    {"1", "", "Dose Mais (285 g)", "G570902", 285, 285},
    {"6", "", "Tomaten (ca. 500 g)", "G561100", 500, 500},
    {"2", "", "Hähnchenbrustfilets à 150 g", "V416100", 300, 300},
    {"2", "", "Zucchini (zu 300 g)", "G582100", 600, 600},
    {"4", "", "Putenschnitzel von je 120 g", "V486100", 480, 480},
    {"1", "", "Glas (370 ml) Rotkohl", "G341900|G341100", 370, 370},
    {"2", "Ds", "Tomaten (400 g)", "G568900", 800, 800},
    {"3", "", "Äpfel (ca. 1/2 kg)", "F110100", 500, 500},
    {"2", "l", "Wasser (für 500 g Nudeln)", "N110000", 2000, 2000},
    {"1", "", "kleine Zwiebel", "G480100", 70, 85},
    {"2", "", "kl. Zwiebeln", "G480100", 140, 170},
    {"2", "", "gr. Kartoffeln", "K110100|K120100", 550, 650},
    {"250", "", "gr. Mehl", "C214100", 250, 250},
    {"1", "sm", "Zwiebel", "G480100", 70, 85},
    {"2", "md", "Karotten", "G620100", 122, 122},
    {"1", "lg", "Aubergine", "G510100", 400, 500},
    {"4", "", "Eier Gr. L", "E111100", 215, 260},
    {"10", "", "Kirschtomaten", "G561100", 150, 200},
    {"10", "St", "Kirschtomaten", "G561100", 150, 200},
    {"8", "", "Riesengarnelen", "T753100", 140, 180},
    {"6", "", "Wachteleier", "E106100", 50, 60},
    {"10", "", "Perlzwiebeln", "G484100", 80, 120},
    {"20", "", "Cocktailwürstchen", "W874200", 180, 220},
    {"1", "", "Bund Radieschen", "G691100", 150, 250},
    {"1", "", "Dose Kokosmilch", "H154000", 400, 400},
    {"1", "", "Kopf Brokkoli", "G312100", 400, 600},
    {"1", "", "Knolle Fenchel", "G430100", 200, 300},
    {"1", "pk", "Blätterteig", "D072000", 270, 280},
    {"1", "", "Tüte gemahlene Mandeln", "H210100|H210400", 200, 200},
    {"1", "", "Päckchen Butter", "Q630000", 250, 250},
    {"2", "", "Zweige Petersilie", "G250100", 2, 4},
    {"1", "", "gehäufter EL Mehl", "C214100", 15, 15},
    {"1", "EL", "Mehl", "C214100", 7.8, 7.8},
    {"2", "", "gestr. TL Backpulver", "R421100", 9, 9.5},
    {"1", "", "gehäufter TL Backpulver", "R421100", 6, 6},
    {"1", "", "geh. TL Zucker", "S111000", 8, 8},
    {"2", "", "gehäufte EL Zucker", "S111000", 40, 40},
    {"1", "", "gehäufter Esslöffel Speisestärke", "C446000", 15, 15},
    {"2", "", "gehäufte TL Speisestärke", "C446000", 12, 12},
    {"1", "", "gehäufter TL Salz", "R111000", 10, 10},
    {"1", "", "gehäufter EL Kakaopulver", "S711000", 8.1, 8.1},
    {"2", "EL", "geh. Mandeln", "H210100", 11, 12.5},
    {"1", "c", "Langkornreis", "C352000", 150, 220},
    {"1", "c", "Mehl", "C214100", 120, 130},
    {"250", "ml", "Zucker", "S111000", 200, 215},
    {"1", "c", "Milch", "M111300", 236, 237},
    {"100", "g", "getrocknete Aprikosen", "F201400", 100, 100},
    {"50", "g", "Steinpilze, getr.", "K718400", 50, 50},
    {"250", "g", "Dörrpflaumen", "F220400", 250, 250},
    {"200", "g", "gedörrte Feigen", "F505400", 200, 200},
    {"150", "g", "Gorgonzola-Käse", "M5B1600", 150, 150},
    {"4", "", "Bio-Eier", "E111100", 180, 220},
    {"200", "g", "Dörr-Aprikosen", "F201400", 200, 200},
    {"400", "g", "Hähnchen-Brustfilet", "V416100", 400, 400},
    {"250", "g", "Cocktail-Tomaten", "G561100", 250, 250},
    {"1", "l", "Gemüsebrühe", "X416243", 1000, 1000},
    {"250", "ml", "Hühnerbrühe", "X411243", 250, 250},
    {"2", "TL", "Gemüsebrühe (instant)", "R821000", 5, 15},
    {"2", "", "Fruehlingszwiebeln", "G482100", 20, 50},
    {"200", "g", "Weisskohl", "G342100", 200, 200},
    {"1", "", "Broetchen", "B511000", 40, 80},
    {"100", "g", "Kaese, gerieben", "M300600|M304600", 100, 100},
    {"500", "g", "Kuerbis", "G581100", 500, 500},
    // a fifth set: hyphenated words whose other part names another food or kind, egg classes,
    // pack words without a weight, a weight in the line's note
    {"6", "", "Mu-Err-Pilze, getrocknet", "", kNoGrams, kNoGrams},
    {"1", "ts", "edelsüß-Paprika", "", kNoGrams, kNoGrams},
    {"100", "g", "Amarettini-Kekse", "D660100", 100, 100},
    {"2", "", "Eier (Kl. M)", "E111100", 90, 110},
    {"3", "", "Eier (M)", "E111100", 135, 165},
    {"4", "", "Eier Klasse L", "E111100", 215, 260},
    {"1", "", "Ei Größe XL", "E111100", 60, 80},
    {"2", "", "Eier (XL)", "E111100", 120, 135},
    {"6", "", "Eier Gr. S", "E111100", 180, 270},
    {"0.5", "", "Flasche Rotwein", "P2A3000|P253000|P2A2000|P2A1000", 370, 380},
    {"1", "", "Pkg. frische Hefe", "R459000", 42, 42},
    {"1", "pk", "frische Hefe", "R459000", 42, 42},
    {"8", "", "Scheiben Serrano-Schinken", "U682700|U681700|W441000", 64, 120},
    {"4", "", "Blätter Blätterteig", "D072000", 240, 340},
    {"2", "", "Stück Kalbshaxe", "U471100", 1600, 3000},
    {"1", "", "Bund Mangold", "G230100", 400, 600},
    {"1", "sm", "Bund Petersilie", "G250100", 20, 35},
    {"1", "", "Paket tiefgekühlte Himbeeren", "F302100", 250, 500},
    {"4", "", "Lammkoteletts; a 160g", "U727100", 640, 640},
    {"2", "", "Zucchini; zusammen ca. 400 g", "G582100", 400, 400},
    // typical weights as German kitchens have them, and words cooks write
    {"2", "", "Zitronen", "F601100", 160, 300},
    {"1", "", "rote Paprikaschote", "G543100", 130, 250},
    {"2", "", "Hähnchenschenkel", "V4A5100", 280, 400},
    {"8", "md", "Kartoffeln", "K110100", 640, 1200},
    {"4", "sl", "Frühstücksspeck", "W415000", 20, 40},
    {"1", "EL", "Crème fraîche", "M176800", 15, 20},
    {"1", "EL", "saure Sahne", "M172500", 15, 20},
    {"1", "EL", "brauner Zucker", "S112000", 12, 15},
    {"1", "TL", "Hefeflocken", "K762400", 1, 2.5},
    {"1", "Ta", "Leinsamen", "H410100", 90, 120},
    {"100", "g", "getr. Cranberries", "F414400", 100, 100},
    {"50", "g", "Cranberries", "F414400", 50, 50},
    {"100", "g", "Grünkernflocken", "C311000", 100, 100},
    {"100", "g", "Gruenkernflocken", "C311000", 100, 100},
    {"200", "g", "Laugenbrezeln", "B723100", 200, 200},
    {"4", "", "Hühnerschnitzel", "V416100", 400, 700},
};
// clang-format on

constexpr int kLinesPerRecipe = 10;

QString mealMasterLine(const QString &amount, const QString &unit, const QString &text)
{
    return amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ' + text;
}

QString mealMasterLine(const GermanLine &l)
{
    return mealMasterLine(
        QString::fromUtf8(l.amount), QString::fromUtf8(l.unit), QString::fromUtf8(l.text));
}

// One line of check-lines.csv: written as a CookML ingredient or as a Meal-Master line, the
// foods that count as right (none where no food fits) and the band of its grams.
struct LabelledLine {
    bool cookml = false;
    QString line;
    QStringList codes;
    double low = kNoGrams;
    double high = kNoGrams;
};

QList<LabelledLine> labelledLines()
{
    QFile f(fixturePath(QStringLiteral("nutrition/check-lines.csv")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    qsizetype pos = 0;
    ReadCsvRecord(text, pos); // file,line,acceptable_SBLS,grams_min,grams_max,note,kind
    QList<LabelledLine> lines;
    while (pos < text.size()) {
        const QStringList r = ReadCsvRecord(text, pos);
        if (r.size() < 5)
            continue;
        LabelledLine l;
        l.cookml = r[0] == QLatin1String("extra.cml");
        l.line = r[1];
        if (r[2] != QLatin1String("NONE"))
            l.codes = r[2].split(u'|');
        if (!r[3].isEmpty()) {
            l.low = r[3].toDouble();
            l.high = r[4].toDouble();
        }
        lines << l;
    }
    return lines;
}

// The amount, unit and text of a labelled line as its file holds them: the word after the
// amount is the unit when it is one of the German unit words CookML files write, or in a
// Meal-Master line a unit code of at most two small letters.
struct WrittenLine {
    QString amount, unit, text;
};

WrittenLine writtenLine(const LabelledLine &l)
{
    static const QStringList germanUnits {QStringLiteral("g"), QStringLiteral("kg"),
        QStringLiteral("ml"), QStringLiteral("l"), QStringLiteral("EL"), QStringLiteral("TL"),
        QStringLiteral("Bund"), QStringLiteral("Zehen"), QStringLiteral("Dose"),
        QStringLiteral("Becher"), QStringLiteral("Prise"), QStringLiteral("Pck."),
        QStringLiteral("Stück"), QStringLiteral("Scheiben"), QStringLiteral("Zweig"),
        QStringLiteral("Würfel"), QStringLiteral("Glas"), QStringLiteral("Stangen")};
    const QStringList words = l.line.split(u' ');
    if (words.size() < 2 || !words[0].front().isDigit())
        return {QString(), QString(), l.line};
    const QString &unit = words[1];
    const bool isUnit = words.size() > 2
        && (l.cookml ? germanUnits.contains(unit)
                     : unit.size() <= 2 && std::all_of(unit.begin(), unit.end(), [](QChar c) {
                           return c >= u'a' && c <= u'z';
                       }));
    return isUnit ? WrittenLine {words[0], unit, words.mid(2).join(u' ')}
                  : WrittenLine {words[0], QString(), words.mid(1).join(u' ')};
}

QByteArray cookmlFile(const QList<WrittenLine> &lines)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<cookml version=\"1.0.8\" prog=\"Test\" progver=\"1\">\n"
                               "<recipe lang=\"de\">\n<head title=\"Alltagszutaten (CookML)\" "
                               "servingqty=\"4\" servingtype=\"Portionen\">\n"
                               "<cat>Hauptgericht</cat>\n</head>\n<part>\n");
    for (const WrittenLine &l : lines)
        s += QStringLiteral("<ingredient qty=\"%1\" unit=\"%2\" item=\"%3\"/>\n")
                 .arg(l.amount.toHtmlEscaped(), l.unit.toHtmlEscaped(), l.text.toHtmlEscaped());
    s += QStringLiteral("</part>\n<preparation>\n<text>Alles zubereiten.</text>\n"
                        "</preparation>\n</recipe>\n</cookml>\n");
    return s.toUtf8();
}

QString mealMasterRecipe(const QString &title, const QStringList &lines)
{
    QString s = QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n");
    s += QStringLiteral("      Title: %1\r\n").arg(title);
    s += QStringLiteral(" Categories: Hauptgericht\r\n      Yield: 4 Portionen\r\n\r\n");
    for (const QString &line : lines)
        s += line + QStringLiteral("\r\n");
    s += QStringLiteral("\r\n  Alles zubereiten.\r\n\r\nMMMMM\r\n\r\n");
    return s;
}

// The lines as German Meal-Master recipes of ten lines each.
QString mealMasterFile()
{
    QString s;
    const int n = int(std::size(kLines));
    for (int first = 0; first < n; first += kLinesPerRecipe) {
        QStringList lines;
        for (int i = first; i < std::min(n, first + kLinesPerRecipe); ++i)
            lines << mealMasterLine(kLines[i]);
        s += mealMasterRecipe(
            QStringLiteral("Testrezept %1").arg(first / kLinesPerRecipe + 1), lines);
    }
    return s;
}

struct Outcome {
    QString code; // of the linked food; "" without
    bool grams = false; // a gram amount the sums take
    double amount = 0;
};

class GermanIngredientLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString source = categoryTemplateDatabase();
        path = dir.filePath(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(source, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = dao::OpenDatabase(path);
        programGlobals().Settings.ImportBLSStrong = true;
        nutrition::ResetBLSLookupCache();
    }
    void TearDown() override
    {
        nutrition::ResetBLSLookupCache();
        SetGlobalUnits(nullptr);
        if (db)
            db->Close();
    }

    // The unit table of the test database, as the program's global units.
    ClUnit &loadUnits()
    {
        auto owned = std::make_unique<ClUnit>();
        owned->SetDB(*db);
        SetGlobalUnits(std::move(owned));
        return *GlobalUnits();
    }

    // Writes a file into the test folder; its path.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString file = dir.filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(content);
        return file;
    }

    // Imports the files with food matching on, as the import window does.
    void import(const QStringList &files)
    {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportSaveOptions options;
        options.MatchFoods = true;
        dao::Database *work = db.get();
        options.MatchFood = [work](const QString &text, bool english) {
            return nutrition::MatchIngredientToBLS(*work, text, false, english);
        };
        // Matched on the saver's own thread, in the order saved.
        options.PrepareMatching
            = [work](bool english) { nutrition::PrepareBLSLookup(*work, english); };
        ImportSaver saver(session, *db, options);
        ImportRun run(session, *db, SavingHooks(saver));
        const ImportRunResult result = run.Run(files);
        ASSERT_EQ(result.Failed, 0);
    }

    // What each line became, in table order.
    std::vector<Outcome> outcomes()
    {
        ClUnit &units = loadUnits();
        const nutrition::BaseUnits base = nutrition::BaseUnitsOf(units);
        std::vector<Outcome> out;
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF ORDER BY ID"), dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            ClRecipe recipe;
            recipe.SetDB(*db);
            recipe.LoadByID(rs->Fields(0).Value().toInt(), 1, false);
            const QList<nutrition::GramLine> grams
                = nutrition::ConvertIngredientLines(*db, recipe, units);
            for (qsizetype i = 0; i < grams.size(); ++i) {
                Outcome o;
                const qint32 food = nutrition::FoodIdOfKey(grams[i].FoodKey);
                if (food != 0) {
                    auto f = db->OpenRecordset(
                        QStringLiteral("SELECT SBLS FROM T_BLS_KEY WHERE ID=%1").arg(food),
                        dao::dbOpenSnapshot);
                    o.code = f->EOF() ? QStringLiteral("?") : f->Fields(0).Value().toString();
                }
                o.grams = nutrition::StateOf(grams[i], base) == nutrition::GramState::Grams;
                o.amount = grams[i].Amount.toDouble();
                out.push_back(o);
            }
        }
        return out;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<dao::Database> db;
};

TEST_F(GermanIngredientLines, EachLineGetsItsFoodAndSensibleGrams)
{
    import({write(QStringLiteral("deutsch.mmf"), codepage::toAnsi(mealMasterFile()))});
    const std::vector<Outcome> got = outcomes();
    ASSERT_EQ(got.size(), std::size(kLines));
    int rightFood = 0, wrongLinks = 0, rightGrams = 0, knownMisses = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const GermanLine &l = kLines[i];
        const Outcome &o = got[i];
        const QStringList expected = QString::fromLatin1(l.code).split(u'|');
        const bool foodOk = expected.contains(o.code);
        // Lines without a fitting food are left out of the sums, whatever their grams.
        const bool gramsOk = !*l.code ? true
            : l.low < 0               ? !o.grams
                        : o.grams && o.amount >= l.low - 1e-6 && o.amount <= l.high + 1e-6;
        rightFood += foodOk;
        wrongLinks += !foodOk && !o.code.isEmpty();
        rightGrams += gramsOk;
        const std::string what = mealMasterLine(l).toStdString() + ": food " + o.code.toStdString()
            + " (wanted " + l.code + "), "
            + (o.grams ? QString::number(o.amount).toStdString() : "no") + " g (wanted "
            + QString::number(l.low).toStdString() + ".." + QString::number(l.high).toStdString()
            + ")";
        if (l.knownMiss) {
            ++knownMisses;
            // A known miss that the program now gets right is no longer one.
            EXPECT_FALSE(foodOk && gramsOk) << what << " is right now";
        } else {
            EXPECT_TRUE(foodOk && gramsOk) << what;
        }
    }
    const double n = double(got.size());
    std::printf("%zu lines: right food %d, wrong links %d, grams in band %d (%d known misses)\n",
        got.size(), rightFood, wrongLinks, rightGrams, knownMisses);
    EXPECT_GE(rightFood / n, 0.85);
    EXPECT_LE(wrongLinks / n, 0.05);
    EXPECT_GE(rightGrams / n, 0.80);
}

TEST_F(GermanIngredientLines, LabelledEverydayLinesGetTheirFoodAndGramsInTheBand)
{
    const QList<LabelledLine> labelled = labelledLines();
    ASSERT_FALSE(labelled.isEmpty());
    QList<WrittenLine> cookml;
    QStringList mealMaster;
    QList<LabelledLine> inOrder; // the CookML recipe is imported first
    for (const LabelledLine &l : labelled)
        if (l.cookml) {
            cookml << writtenLine(l);
            inOrder << l;
        }
    for (const LabelledLine &l : labelled)
        if (!l.cookml) {
            const WrittenLine w = writtenLine(l);
            mealMaster << mealMasterLine(w.amount, w.unit, w.text);
            inOrder << l;
        }
    import({write(QStringLiteral("extra.cml"), cookmlFile(cookml)),
        write(QStringLiteral("extra.mmf"),
            codepage::toAnsi(
                mealMasterRecipe(QStringLiteral("Alltagszutaten (Meal-Master)"), mealMaster)))});
    const std::vector<Outcome> got = outcomes();
    ASSERT_EQ(got.size(), size_t(inOrder.size()));
    int rightFood = 0, banded = 0, rightGrams = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const LabelledLine &l = inOrder[qsizetype(i)];
        const Outcome &o = got[i];
        const bool foodOk = l.codes.isEmpty() ? o.code.isEmpty() : l.codes.contains(o.code);
        rightFood += foodOk;
        if (l.low >= 0) {
            ++banded;
            const bool gramsOk = o.grams && o.amount >= l.low - 1e-6 && o.amount <= l.high + 1e-6;
            rightGrams += gramsOk;
            if (!gramsOk)
                std::printf("grams: %s: %s g (wanted %g..%g)\n", qPrintable(l.line),
                    o.grams ? qPrintable(QString::number(o.amount)) : "no", l.low, l.high);
        }
        if (!foodOk)
            std::printf("food: %s: %s (wanted %s)\n", qPrintable(l.line), qPrintable(o.code),
                qPrintable(l.codes.join(u'|')));
    }
    const double n = double(got.size());
    std::printf("%zu labelled lines: right food %d (%.0f %%), grams in band %d of %d (%.0f %%)\n",
        got.size(), rightFood, 100 * rightFood / n, rightGrams, banded,
        100.0 * rightGrams / banded);
    EXPECT_GE(rightFood / n, 0.90);
    EXPECT_GE(double(rightGrams) / banded, 0.90);
}

TEST_F(GermanIngredientLines, EveryPackWordOfTheListWeighsEveryFoodOfItsClass)
{
    // "1 Flasche Rotwein", "1 Scheibe Serrano-Schinken", "1 Blatt Blätterteig", "1 Bund
    // Mangold": each pair of pack word and food class the shipped list names weighs every food
    // of the class, and every pack word of the unit table is in the list.
    const QList<QStringList> rows
        = database::FoodExtrasRows(database::ShippedFoodExtras().classWeights,
            {QStringLiteral("class"), QStringLiteral("measure"), QStringLiteral("grams")});
    ASSERT_FALSE(rows.isEmpty());
    ClUnit &units = loadUnits();
    const nutrition::BaseUnits base = nutrition::BaseUnitsOf(units);
    QSet<QString> listed;
    for (const QStringList &row : rows)
        listed.insert(row[1]);
    for (qint32 k = 1; k <= units.Count(); ++k) {
        const UnitRecord &u = units.Record(k);
        const QString measure = u.UnitShortD.trimmed();
        // Pieces and their sizes weigh by the food's piece; "nach Belieben" by nothing.
        const bool pack = u.NaehrScaleIndex < 1 && !u.Unscaled
            && !QStringList {"ST", "KL", "MI", "GRO"}.contains(measure);
        if (pack) {
            EXPECT_TRUE(listed.contains(measure)) << measure.toStdString() << " is not in the list";
        }
    }
    QList<std::pair<qint32, QString>> foods;
    for (auto rs = db->OpenRecordset(
             QStringLiteral("SELECT ID, SBLS FROM T_BLS_KEY ORDER BY ID"), dao::dbOpenSnapshot);
         !rs->EOF(); rs->MoveNext())
        foods.append({rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString().trimmed()});
    int pairs = 0;
    for (const QStringList &row : rows) {
        qint32 unit = 0;
        for (qint32 k = 1; k <= units.Count() && unit == 0; ++k)
            if (units.Record(k).UnitShortD.trimmed() == row[1])
                unit = units.id(k);
        // The bag has no unit: the text names it ("1 Tüte Mandeln").
        const bool bag = row[1] == QLatin1String("TUE");
        ASSERT_TRUE(unit != 0 || bag) << row[1].toStdString() << " is no unit";
        int weighed = 0;
        for (const auto &[id, code] : foods) {
            if (!code.startsWith(row[0]) || code.startsWith(u'X') || code.startsWith(u'Y'))
                continue;
            ClIngredient line;
            line.SetDB(*db);
            line.setMenge(Currency(1));
            line.setEinheitID(unit);
            line.setIngredient(bag ? QStringLiteral("Tüte Zutat") : QStringLiteral("Zutat"));
            line.setBLSid(QString::number(id));
            const nutrition::GramLine g = nutrition::ConvertIngredientLine(*db, line, units, base);
            EXPECT_TRUE(g.UnitID == base.Grams && g.Amount > Currency())
                << "1 " << row[1].toStdString() << " of " << code.toStdString();
            ++weighed;
        }
        EXPECT_GT(weighed, 0) << "no food of class " << row[0].toStdString();
        pairs += weighed;
    }
    std::printf("%lld list rows, %d pairs of pack word and food weighed\n",
        static_cast<long long>(rows.size()), pairs);
}

TEST_F(GermanIngredientLines, EveryHeapedSpoonOfTheListWeighsItsFigure)
{
    // "1 gehäufter EL Mehl" weighs the listed heaped figure in a new database: a heaped row
    // whose food lacks a level figure of the spoon would silently weigh 1.5 level spoons.
    const QList<QStringList> rows
        = database::FoodExtrasRows(database::ShippedFoodExtras().measureWeights,
            {QStringLiteral("SBLS"), QStringLiteral("measure"), QStringLiteral("grams")});
    ClUnit &units = loadUnits();
    const nutrition::BaseUnits base = nutrition::BaseUnitsOf(units);
    int heaped = 0;
    for (const QStringList &row : rows) {
        if (!row[1].endsWith(QStringLiteral(" gehäuft")))
            continue;
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=%1").arg(dao::SqlQuote(row[0])),
            dao::dbOpenSnapshot);
        ASSERT_FALSE(rs->EOF()) << row[0].toStdString() << " is no food";
        ClIngredient line;
        line.SetDB(*db);
        line.setMenge(Currency(1));
        line.setIngredient(QStringLiteral("gehäufter %1 Zutat").arg(row[1].section(u' ', 0, 0)));
        line.setBLSid(rs->Fields(0).Value().toString());
        const nutrition::GramLine g = nutrition::ConvertIngredientLine(*db, line, units, base);
        EXPECT_EQ(g.UnitID, base.Grams) << row.join(u',').toStdString();
        EXPECT_NEAR(g.Amount.toDouble(), row[2].toDouble(), 1e-3) << row.join(u',').toStdString();
        ++heaped;
    }
    EXPECT_GT(heaped, 0);
}

// Peak memory of the process so far, in kB.
long peakMemoryKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(GermanIngredientLines, AHugeHyphenatedItemIsMatchedInLinearTimeAndBoundedMemory)
{
    // A broken or hostile file: "Bio-" and 100,000 letters. Every ending of the word was once
    // tried as a food name (35 s and 3.6 GB for 60,000 letters, std::bad_alloc for 100,000).
    QString item = QStringLiteral("Bio-");
    for (int i = 0; i < 100000; ++i)
        item += QChar(u'a' + i % 26);
    const QString file = write(QStringLiteral("lang.cml"),
        cookmlFile({{QStringLiteral("2"), QString(), item},
            {QStringLiteral("1"), QString(), QStringLiteral("Zwiebel")}}));
    const long before = peakMemoryKb();
    QElapsedTimer clock;
    clock.start();
    import({file});
    const qint64 ms = clock.elapsed();
    const long grownKb = peakMemoryKb() - before;
    const std::vector<Outcome> got = outcomes();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, QString());
    EXPECT_EQ(got[1].code, QStringLiteral("G480100"));
#ifndef __SANITIZE_ADDRESS__ // the sanitizers' own memory and time would be measured
    EXPECT_LT(ms, 1000);
    EXPECT_LT(grownKb, 100 * 1024);
#endif
    std::printf("100,000-letter item: %lld ms, peak memory grown by %ld kB\n",
        static_cast<long long>(ms), grownKb);
}

TEST_F(GermanIngredientLines, AnAmountOfMoreDigitsThanAnyKitchenUsesStaysAsWritten)
{
    // 19 and more digits before a fraction overflowed the amount's number type.
    const QString digits = QStringLiteral("100000000000000000000");
    QString mm = mealMasterRecipe(QStringLiteral("Große Zahlen"),
        {mealMasterLine(QString(), QString(), digits + QStringLiteral(" 1/2 g Mehl"))});
    import({write(QStringLiteral("zahl.cml"),
                cookmlFile(
                    {{ digits + QStringLiteral(" 1/2"),
                        QStringLiteral("g"),
                        QStringLiteral("Mehl") }})),
        write(QStringLiteral("zahl.mmf"), codepage::toAnsi(mm))});
    const std::vector<Outcome> got = outcomes();
    ASSERT_EQ(got.size(), 2u);
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT ZutAnz, ZutText FROM T_REZ_ZUTAT ORDER BY ID, [No]"),
        dao::dbOpenSnapshot);
    for (const Outcome &o : got) {
        ASSERT_FALSE(rs->EOF());
        // Kept in the text as the cook wrote it, with no amount and no grams.
        EXPECT_EQ(rs->Fields(0).Value().toDouble(), 0.0);
        EXPECT_TRUE(rs->Fields(1).Value().toString().startsWith(digits))
            << rs->Fields(1).Value().toString().toStdString();
        EXPECT_FALSE(o.grams) << o.amount;
        rs->MoveNext();
    }
}

TEST_F(GermanIngredientLines, EnglishLinesNeverTakeAFoodByItsFirstLetters)
{
    // Before, "Salt" found "Salzbrezeln" (and "Salami" by its English name), "Flour" the
    // "Flocken-Sahnetorte", "Milk" the "Milchschokolade", "Chicken" the "Chicken egg".
    const struct {
        const char *text;
        const char *german; // food found by the German names
        const char *english; // by the English names
    } cases[] = {
        {"Salt", "", ""},
        {"Flour", "", ""},
        {"Milk", "", ""},
        {"Brown sugar", "", ""},
        {"Chicken", "", ""},
        {"Eggs", "", ""},
        {"Heavy cream", "", ""},
        {"Water", "", ""},
        {"Potatoes, diced", "", ""},
        {"Onions; chopped", "", "G480100"},
        {"Garlic", "", "G490100"},
        {"Tomatoes", "", "G561100"},
        {"Honey", "", "S120000"},
        {"Butter", "Q630000", "Q630000"},
    };
    for (const auto &c : cases) {
        for (const bool english : {false, true}) {
            const qint32 id
                = nutrition::MatchIngredientToBLS(*db, QString::fromLatin1(c.text), false, english);
            QString code;
            if (id != 0) {
                auto rs = db->OpenRecordset(
                    QStringLiteral("SELECT SBLS FROM T_BLS_KEY WHERE ID=%1").arg(id),
                    dao::dbOpenSnapshot);
                code = rs->Fields(0).Value().toString();
            }
            EXPECT_EQ(code, QString::fromLatin1(english ? c.english : c.german))
                << c.text << (english ? " (English names)" : " (German names)");
        }
    }
}

} // namespace
