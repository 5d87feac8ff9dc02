<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QFileDialog</name>
    <message>
        <source>%1
File not found.
Please verify the correct file name was given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecoveryBox</name>
    <message>
        <source>Восстановить несохранённый конверт от %1?</source>
        <extracomment>English: Recover the unsaved envelope from %1?</extracomment>
        <translation>Recover the unsaved envelope from %1?</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <extracomment>English: Recover</extracomment>
        <translation>Recover</translation>
    </message>
    <message>
        <source>Удалить</source>
        <extracomment>English: Delete</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Позже</source>
        <extracomment>English: Later</extracomment>
        <translation>Later</translation>
    </message>
</context>
<context>
    <name>SaveChangesBox</name>
    <message>
        <source>Сохранить изменения?</source>
        <extracomment>English: Save changes to the envelope?</extracomment>
        <translation>Save changes to the envelope?</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <extracomment>English: Save</extracomment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <extracomment>English: Don&apos;t save</extracomment>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TPageSetupDialog</name>
    <message>
        <source> мм</source>
        <extracomment>English: &quot; mm&quot;</extracomment>
        <translation> mm</translation>
    </message>
</context>
<context>
    <name>tovrell::TFileDialogComponent</name>
    <message>
        <source>Open file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>Open picture</source>
        <translation>Open picture</translation>
    </message>
    <message>
        <source>All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf</source>
        <translation>All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf</translation>
    </message>
    <message>
        <source>Экспорт в PDF</source>
        <extracomment>English: Export PDF</extracomment>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>Данные для рассылки</source>
        <extracomment>English: Mail merge data</extracomment>
        <translation>Mail merge data</translation>
    </message>
    <message>
        <source>Все рисунки</source>
        <extracomment>English: All pictures</extracomment>
        <translation>All pictures</translation>
    </message>
    <message>
        <source>Все данные адресов|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Данные таблицы (CSV)|*.csv;*.tsv;*.txt|Контакты (vCard)|*.vcf|Таблицы (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls</source>
        <extracomment>English: All address data|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Spreadsheet data (CSV)|*.csv;*.tsv;*.txt|Contacts (vCard)|*.vcf|Spreadsheets (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls</extracomment>
        <translation>All address data|*.csv;*.tsv;*.txt;*.vcf;*.ods;*.xlsx;*.xls|Spreadsheet data (CSV)|*.csv;*.tsv;*.txt|Contacts (vCard)|*.vcf|Spreadsheets (ODS, XLSX, XLS)|*.ods;*.xlsx;*.xls</translation>
    </message>
</context>
<context>
    <name>tovrell::TForm1</name>
    <message>
        <source>Заголовок</source>
        <extracomment>English: Heading</extracomment>
        <translation>Heading</translation>
    </message>
    <message>
        <source>Текст</source>
        <extracomment>English: Text</extracomment>
        <translation>Text</translation>
    </message>
    <message>
        <source>Блок %1</source>
        <extracomment>English: Block %1</extracomment>
        <translation>Block %1</translation>
    </message>
    <message>
        <source>Прокрутка текста блока %1</source>
        <extracomment>English: Scroll the text of block %1</extracomment>
        <translation>Scroll the text of block %1</translation>
    </message>
    <message>
        <source>Предварительный просмотр конверта</source>
        <extracomment>English: Envelope preview</extracomment>
        <translation>Envelope preview</translation>
    </message>
    <message>
        <source>Конверт</source>
        <extracomment>English: Envelope</extracomment>
        <translation>Envelope</translation>
    </message>
    <message>
        <source>Прокрутка просмотра конверта</source>
        <extracomment>English: Scroll the envelope preview</extracomment>
        <translation>Scroll the envelope preview</translation>
    </message>
    <message>
        <source>Открыть</source>
        <extracomment>English: Open</extracomment>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть конверт из файла</source>
        <extracomment>English: Open an envelope from a file</extracomment>
        <translation>Open an envelope from a file</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <extracomment>English: Save</extracomment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сохранить конверт в файл</source>
        <extracomment>English: Save the envelope to a file</extracomment>
        <translation>Save the envelope to a file</translation>
    </message>
    <message>
        <source>Рисунок</source>
        <extracomment>English: Picture</extracomment>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Поместить рисунок на лицевую сторону конверта</source>
        <extracomment>English: Put a picture on the face of the envelope</extracomment>
        <translation>Put a picture on the face of the envelope</translation>
    </message>
    <message>
        <source>Печать</source>
        <extracomment>English: Print</extracomment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Напечатать конверт</source>
        <extracomment>English: Print the envelope</extracomment>
        <translation>Print the envelope</translation>
    </message>
    <message>
        <source>Поднять блок %1</source>
        <extracomment>English: Move block %1 up</extracomment>
        <translation>Move block %1 up</translation>
    </message>
    <message>
        <source>Опустить блок %1</source>
        <extracomment>English: Move block %1 down</extracomment>
        <translation>Move block %1 down</translation>
    </message>
    <message>
        <source>Выровнять блок %1 по левому краю</source>
        <extracomment>English: Align block %1 left</extracomment>
        <translation>Align block %1 left</translation>
    </message>
    <message>
        <source>Выровнять блок %1 по центру</source>
        <extracomment>English: Centre block %1</extracomment>
        <translation>Centre block %1</translation>
    </message>
    <message>
        <source>Выровнять блок %1 по правому краю</source>
        <extracomment>English: Align block %1 right</extracomment>
        <translation>Align block %1 right</translation>
    </message>
    <message>
        <source>Шрифт блока %1</source>
        <extracomment>English: Font of block %1</extracomment>
        <translation>Font of block %1</translation>
    </message>
    <message>
        <source>Параметры страницы…</source>
        <extracomment>English: Page setup…</extracomment>
        <translation>Page setup…</translation>
    </message>
    <message>
        <source>Предварительный просмотр…</source>
        <extracomment>English: Print preview…</extracomment>
        <translation>Print preview…</translation>
    </message>
    <message>
        <source>Экспорт в PDF…</source>
        <extracomment>English: Export PDF…</extracomment>
        <translation>Export PDF…</translation>
    </message>
    <message>
        <source>Рассылка…</source>
        <extracomment>English: Mail merge…</extracomment>
        <translation>Mail merge…</translation>
    </message>
    <message>
        <source>Загрузка рисунка…</source>
        <extracomment>English: Loading the picture…</extracomment>
        <translation>Loading the picture…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Последние документы</source>
        <extracomment>English: Recent documents</extracomment>
        <translation>Recent documents</translation>
    </message>
    <message>
        <source>Вставить рисунок</source>
        <extracomment>English: Paste picture</extracomment>
        <translation>Paste picture</translation>
    </message>
    <message>
        <source>Копировать конверт</source>
        <extracomment>English: Copy envelope</extracomment>
        <translation>Copy envelope</translation>
    </message>
    <message>
        <source>В буфере обмена нет рисунка</source>
        <extracomment>English: There is no picture on the clipboard</extracomment>
        <translation>There is no picture on the clipboard</translation>
    </message>
    <message>
        <source>Создать по образцу…</source>
        <extracomment>English: New from template…</extracomment>
        <translation>New from template…</translation>
    </message>
    <message>
        <source>Сохранить как образец…</source>
        <extracomment>English: Save as template…</extracomment>
        <translation>Save as template…</translation>
    </message>
</context>
<context>
    <name>tovrell::TMailMergeDialog</name>
    <message>
        <source>Рассылка</source>
        <extracomment>English: Mail merge</extracomment>
        <translation>Mail merge</translation>
    </message>
    <message>
        <source>Данные:</source>
        <extracomment>English: Data:</extracomment>
        <translation>Data:</translation>
    </message>
    <message>
        <source>Выбрать…</source>
        <extracomment>English: Choose…</extracomment>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Столбцы: скопируйте поле в текст блока</source>
        <extracomment>English: Columns: copy a field into a block&apos;s text</extracomment>
        <translation>Columns: copy a field into a block&apos;s text</translation>
    </message>
    <message>
        <source>Копировать поле</source>
        <extracomment>English: Copy field</extracomment>
        <translation>Copy field</translation>
    </message>
    <message>
        <source>Строка:</source>
        <extracomment>English: Row:</extracomment>
        <translation>Row:</translation>
    </message>
    <message>
        <source>‹ Назад</source>
        <extracomment>English: ‹ Previous</extracomment>
        <translation>‹ Previous</translation>
    </message>
    <message>
        <source>Вперёд ›</source>
        <extracomment>English: Next ›</extracomment>
        <translation>Next ›</translation>
    </message>
    <message>
        <source>Строки, которые нельзя объединить (они будут пропущены):</source>
        <extracomment>English: Rows that cannot be merged (they are left out):</extracomment>
        <translation>Rows that cannot be merged (they are left out):</translation>
    </message>
    <message>
        <source>Напечатать все…</source>
        <extracomment>English: Print all…</extracomment>
        <translation>Print all…</translation>
    </message>
    <message>
        <source>Экспорт в PDF…</source>
        <extracomment>English: Export PDF…</extracomment>
        <translation>Export PDF…</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <extracomment>English: Close</extracomment>
        <translation>Close</translation>
    </message>
    <message>
        <source>Строк: %1</source>
        <extracomment>English: Rows: %1</extracomment>
        <translation>Rows: %1</translation>
    </message>
    <message>
        <source>, проверка…</source>
        <extracomment>English: , checking…</extracomment>
        <translation>, checking…</translation>
    </message>
    <message>
        <source>, нельзя объединить: %1</source>
        <extracomment>English: , cannot be merged: %1</extracomment>
        <translation>, cannot be merged: %1</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Печать конвертов…</source>
        <extracomment>English: Printing the envelopes…</extracomment>
        <translation>Printing the envelopes…</translation>
    </message>
    <message>
        <source>Экспорт конвертов в PDF…</source>
        <extracomment>English: Exporting the envelopes to PDF…</extracomment>
        <translation>Exporting the envelopes to PDF…</translation>
    </message>
    <message>
        <source>… и ещё %1</source>
        <extracomment>English: … and %1 more</extracomment>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Сначала выберите файл данных: по его строкам делаются конверты</source>
        <extracomment>English: Choose a data file first: its rows make the envelopes</extracomment>
        <translation>Choose a data file first: its rows make the envelopes</translation>
    </message>
    <message>
        <source>Строки ещё проверяются, попробуйте чуть позже</source>
        <extracomment>English: The rows are still being checked; try again in a moment</extracomment>
        <translation>The rows are still being checked; try again in a moment</translation>
    </message>
    <message>
        <source>Ни одну строку данных нельзя объединить</source>
        <extracomment>English: No row of the data can be merged</extracomment>
        <translation>No row of the data can be merged</translation>
    </message>
    <message>
        <source>Кодировка:</source>
        <extracomment>English: Encoding:</extracomment>
        <translation>Encoding:</translation>
    </message>
    <message>
        <source>Определить</source>
        <extracomment>English: Detect</extracomment>
        <translation>Detect</translation>
    </message>
    <message>
        <source>Разделитель:</source>
        <extracomment>English: Separator:</extracomment>
        <translation>Separator:</translation>
    </message>
    <message>
        <source>Запятая</source>
        <extracomment>English: Comma</extracomment>
        <translation>Comma</translation>
    </message>
    <message>
        <source>Точка с запятой</source>
        <extracomment>English: Semicolon</extracomment>
        <translation>Semicolon</translation>
    </message>
    <message>
        <source>Табуляция</source>
        <extracomment>English: Tab</extracomment>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Лист:</source>
        <extracomment>English: Sheet:</extracomment>
        <translation>Sheet:</translation>
    </message>
</context>
<context>
    <name>tovrell::TPageSetupDialog</name>
    <message>
        <source>Параметры страницы</source>
        <extracomment>English: Page setup</extracomment>
        <translation>Page setup</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <extracomment>English: Scale</extracomment>
        <translation>Scale</translation>
    </message>
    <message>
        <source>По размеру страницы</source>
        <extracomment>English: Fit to page</extracomment>
        <translation>Fit to page</translation>
    </message>
    <message>
        <source>Фактический размер</source>
        <extracomment>English: Actual size</extracomment>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>Сдвиг</source>
        <extracomment>English: Offset</extracomment>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Вправо:</source>
        <extracomment>English: Right:</extracomment>
        <translation>Right:</translation>
    </message>
    <message>
        <source>Вниз:</source>
        <extracomment>English: Down:</extracomment>
        <translation>Down:</translation>
    </message>
    <message>
        <source>Пробная страница</source>
        <extracomment>English: Test page</extracomment>
        <translation>Test page</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>English: OK</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Качество печати</source>
        <extracomment>English: Print quality</extracomment>
        <translation>Print quality</translation>
    </message>
    <message>
        <source>Чётко</source>
        <extracomment>English: Sharp</extracomment>
        <translation>Sharp</translation>
    </message>
    <message>
        <source>Как на экране</source>
        <extracomment>English: Exact pixels</extracomment>
        <translation>Exact pixels</translation>
    </message>
</context>
<context>
    <name>tovrell::TPrintPreviewDialog</name>
    <message>
        <source>Предварительный просмотр</source>
        <extracomment>English: Print preview</extracomment>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <extracomment>English: Close</extracomment>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tovrell::TPrintSetupDialog</name>
    <message>
        <source>Print setup</source>
        <translation>Print setup</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Printer:</source>
        <translation>Printer:</translation>
    </message>
</context>
<context>
    <name>tovrell::TSkinCaptionBar</name>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Roll up</source>
        <translation>Roll up</translation>
    </message>
    <message>
        <source>Close	Alt+F4</source>
        <translation>Close	Alt+F4</translation>
    </message>
    <message>
        <source>Window menu</source>
        <translation>Window menu</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tovrell::TSkinEdit</name>
    <message>
        <source>«%1»</source>
        <extracomment>English: “%1”</extracomment>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>%1 нельзя сохранить в документе Tovrell: вставлено остальное</source>
        <extracomment>English: %1 cannot be stored in a Tovrell document: the rest was pasted</extracomment>
        <translation>%1 cannot be stored in a Tovrell document: the rest was pasted</translation>
    </message>
    <message>
        <source>%1 нельзя сохранить в документе Tovrell</source>
        <extracomment>English: %1 cannot be stored in a Tovrell document</extracomment>
        <translation>%1 cannot be stored in a Tovrell document</translation>
    </message>
</context>
<context>
    <name>tovrell::TSkinFontDialog</name>
    <message>
        <source>Font</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Other...</source>
        <translation>Other...</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> pt</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>Strike-out</source>
        <translation>Strike-out</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>Script:</source>
        <translation>Script:</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>Character set %1</source>
        <translation>Character set %1</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Western</source>
        <translation>Western</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Hangul</source>
        <translation>Hangul</translation>
    </message>
    <message>
        <source>Chinese (simplified)</source>
        <translation>Chinese (simplified)</translation>
    </message>
    <message>
        <source>Chinese (traditional)</source>
        <translation>Chinese (traditional)</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebrew</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>Baltic</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Cyrillic</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>Central European</translation>
    </message>
    <message>
        <source>OEM/DOS</source>
        <translation>OEM/DOS</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Maroon</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Navy</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Lime</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Window text</source>
        <translation>Window text</translation>
    </message>
</context>
<context>
    <name>tovrell::TTemplateGallery</name>
    <message>
        <source>Создать по образцу</source>
        <extracomment>English: New from template</extracomment>
        <translation>New from template</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>English: OK</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tovrell::TTemplateNameDialog</name>
    <message>
        <source>Сохранить как образец</source>
        <extracomment>English: Save as template</extracomment>
        <translation>Save as template</translation>
    </message>
    <message>
        <source>Имя образца:</source>
        <extracomment>English: Template name:</extracomment>
        <translation>Template name:</translation>
    </message>
    <message>
        <source>OK</source>
        <extracomment>English: OK</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <extracomment>English: Cancel</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Образец «%1» уже есть. Заменить его?</source>
        <extracomment>English: There is a template called “%1” already. Replace it?</extracomment>
        <translation>There is a template called “%1” already. Replace it?</translation>
    </message>
    <message>
        <source>Заменить</source>
        <extracomment>English: Replace</extracomment>
        <translation>Replace</translation>
    </message>
</context>
<context>
    <name>tovrell::Templates</name>
    <message>
        <source>Конверт Почты России</source>
        <extracomment>English: Russian Post envelope</extracomment>
        <translation>Russian Post envelope</translation>
    </message>
    <message>
        <source>Деловое письмо</source>
        <extracomment>English: Business letter</extracomment>
        <translation>Business letter</translation>
    </message>
    <message>
        <source>Приглашение</source>
        <extracomment>English: Invitation</extracomment>
        <translation>Invitation</translation>
    </message>
    <message>
        <source>Поздравительная открытка</source>
        <extracomment>English: Greeting card</extracomment>
        <translation>Greeting card</translation>
    </message>
    <message>
        <source>Введите имя образца.</source>
        <extracomment>English: Type a name for the template.</extracomment>
        <translation>Type a name for the template.</translation>
    </message>
    <message>
        <source>Имя не может содержать «/» или «\».</source>
        <extracomment>English: A name cannot hold “/” or “”.</extracomment>
        <translation>A name cannot hold “/” or “”.</translation>
    </message>
    <message>
        <source>Имя не может начинаться с точки.</source>
        <extracomment>English: A name cannot start with a dot.</extracomment>
        <translation>A name cannot start with a dot.</translation>
    </message>
    <message>
        <source>Имя не может содержать управляющие символы.</source>
        <extracomment>English: A name cannot hold control characters.</extracomment>
        <translation>A name cannot hold control characters.</translation>
    </message>
    <message>
        <source>Имя слишком длинное.</source>
        <extracomment>English: The name is too long.</extracomment>
        <translation>The name is too long.</translation>
    </message>
</context>
</TS>
