import QtQuick
import QtTest
import Kestrova.AIUsage

// One section over the shared services, so the steps build on each other in order.
Item {
    id: top
    width: 900
    height: 1400

    AIUsageSettingsSection {
        id: section
        width: 860
        sources: testSources // qmllint disable unqualified
        ledger: testLedger // qmllint disable unqualified
        providerUsage: testMonitor // qmllint disable unqualified
    }

    TestCase {
        name: "AIUsageSettings"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function find(item, name) {
            if (!item) return null
            if (item.objectName === name) return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = find(kids[i], name)
                if (found) return found
            }
            return null
        }
        function findAll(item, name, out) {
            if (!item) return out
            if (item.objectName === name) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function test_1_syncNowAndAMarkupModelId() {
            verify(find(section, "noProviders").visible)
            verify(!find(section, "syncNow").enabled)
            verify(find(section, "addProvider").enabled)
            compare(section.model.providers.addProvider(0, "Work", "sk-ant-api03-abcdefghijklmnop", 30), "")
            tryVerify(() => find(section, "syncNow").enabled)
            verify(!find(section, "noProviders").visible)
            const before = testCounts.fetches // qmllint disable unqualified
            mouseClick(find(section, "syncNow"))
            tryVerify(() => testCounts.fetches === before + 1, 3000) // qmllint disable unqualified
            tryVerify(() => find(section, "syncText").visible, 3000)
            // The reported model has no price: a chip, its id drawn as the characters it holds.
            tryVerify(() => find(section, "chipText") !== null, 3000)
            const chip = find(section, "chipText")
            compare(chip.text, "<b>x</b>")
            compare(chip.textFormat, Text.PlainText)
            verify(chip.contentWidth > 30)
            const status = findAll(find(section, "accountRow"), "statusText", [])[0]
            compare(status.text, "1.5K tokens over 30 days · $0 est.")
        }

        function test_2_setRate() {
            const button = find(section, "setRate")
            verify(!button.enabled)
            typeInto(find(section, "ratePrefix"), "   ")
            verify(!button.enabled)
            mouseClick(findAll(section, "chip", [])[0])
            compare(find(section, "ratePrefix").text, "<b>x</b>")
            typeInto(find(section, "rateInput"), "abc")
            mouseClick(button)
            compare(find(section, "rateError").text, "Rates must be numbers, in dollars per million tokens.")
            compare(find(section, "rateInput").text, "abc")
            typeInto(find(section, "ratePrefix"), "gpt-5")
            typeInto(find(section, "rateInput"), "$1,25")
            typeInto(find(section, "rateOutput"), "10")
            const refreshes = testCounts.refreshes // qmllint disable unqualified
            mouseClick(button)
            tryVerify(() => find(section, "rateRow") !== null)
            compare(find(section, "ratePrefixText").text, "gpt-5")
            compare(find(section, "ratePrefix").text, "")
            compare(find(section, "rateInput").text, "")
            verify(!find(section, "rateError").visible)
            tryVerify(() => testCounts.refreshes === refreshes + 1) // qmllint disable unqualified
        }

        function test_3_sheetEscapeAndReturn() {
            const sheet = section.addProviderSheet
            mouseClick(find(section, "addProvider"))
            tryVerify(() => sheet.opened)
            const content = sheet.contentItem
            const add = find(content, "addButton")
            verify(!add.enabled)
            const keyField = find(content, "keyField")
            compare(keyField.echoMode, TextInput.Password)
            typeInto(keyField, "sk-proj-abcdefghijklmnopqrst")
            verify(add.enabled)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            verify(!section.model.providers.isAddingProvider)
            compare(section.model.providers.providerRows.length, 1)

            // Shown again, every field starts afresh; Return presses "Add" only once the key passes.
            section.model.providers.isAddingProvider = true
            tryVerify(() => sheet.opened)
            compare(keyField.text, "")
            verify(!add.enabled)
            typeInto(keyField, "sk-proj-abcdefghijklmnopqrst")
            keyClick(Qt.Key_Return)
            verify(sheet.visible)
            verify(find(content, "sheetError").text.startsWith("That does not look like a Anthropic key. "))
            mouseClick(find(content, "kind_OpenAI"))
            verify(!find(content, "sheetError").visible)
            const reloads = testCounts.reloads // qmllint disable unqualified
            keyField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            compare(section.model.providers.providerRows.length, 2)
            compare(section.model.providers.providerRows[1].name, "OpenAI")
            tryVerify(() => testCounts.reloads === reloads + 1) // qmllint disable unqualified
        }
    
        function test_4_replaceKey() {
            const dialog = section.replaceKeyDialog
            mouseClick(find(section, "replaceKey"))
            tryVerify(() => dialog.opened)
            const field = find(dialog.contentItem, "replaceKeyField")
            compare(field.echoMode, TextInput.Password)
            typeInto(field, "   ")
            keyClick(Qt.Key_Escape) // cancelled: nothing is stored
            tryVerify(() => !dialog.visible)
            verify(!find(section, "addError").visible)

            mouseClick(find(section, "replaceKey"))
            tryVerify(() => dialog.opened)
            compare(field.text, "")
            keyClick(Qt.Key_Return) // saved empty: the store's message, no refresh
            tryVerify(() => !dialog.visible)
            compare(find(section, "addError").text, "Enter an API key.")

            const fetches = testCounts.fetches // qmllint disable unqualified
            mouseClick(find(section, "replaceKey"))
            tryVerify(() => dialog.opened)
            typeInto(field, "sk-ant-api03-zyxwvutsrqponmlkji")
            mouseClick(find(dialog.contentItem, "saveKey"))
            tryVerify(() => !dialog.visible)
            verify(!find(section, "addError").visible)
            compare(field.text, "")
            tryVerify(() => testCounts.fetches > fetches) // qmllint disable unqualified
        }
    }
}
